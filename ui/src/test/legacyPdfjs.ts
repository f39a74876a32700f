// The renderer's legacy build, which runs in Node and jsdom, opening the warm-up document (made as
// the service makes its reports): for tests that need the real renderer rather than a stand-in.
import { warmUpDocument } from '../lib/pdf/warmUpDocument';

export async function openWarmUpDocument() {
  // Node 20 lacks this one of the renderer's newer needs.
  (Promise as unknown as { withResolvers: unknown }).withResolvers ??= <T>() => {
    let resolve!: (value: T) => void, reject!: (reason?: unknown) => void;
    const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
    return { promise, resolve, reject };
  };
  const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
  const task = pdfjs.getDocument({
    data: warmUpDocument(),
    useSystemFonts: false,
    stopAtErrors: true,
    verbosity: 0,
  });
  return { pdfjs, task };
}
