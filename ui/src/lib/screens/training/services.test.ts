import { describe, expect, it } from 'vitest';
import { settle } from '../../../test/deferred';
import { fakeRenderer } from '../../../test/fakePdfRenderer';
import { openPdfSample } from './services';

describe('openPdfSample', () => {
  it('opens the decoded bytes, fetches only the first pages and lets the document go on close', async () => {
    const renderer = fakeRenderer();
    const opening = openPdfSample(async () => renderer, btoa('%PDF-1.7'), 10);
    await settle();
    const [document] = renderer.documents;
    expect(document!.url).toBe('bytes:8');
    document!.resolveOpen(14);
    await settle();
    expect(document!.pages).toHaveLength(14);
    for (let n = 1; n <= 14; n += 1) document!.resolvePage(n);
    const opened = await opening;
    expect(opened.pages).toHaveLength(10);
    expect(document!.destroy).not.toHaveBeenCalled();
    opened.close();
    expect(document!.destroy).toHaveBeenCalledOnce();
  });

  it('lets the document go when it cannot be opened', async () => {
    const renderer = fakeRenderer();
    const opening = openPdfSample(async () => renderer, btoa('x'), 10);
    await settle();
    renderer.documents[0]!.opened.reject(new Error('Invalid PDF structure'));
    await expect(opening).rejects.toThrow('Invalid PDF structure');
    expect(renderer.documents[0]!.destroy).toHaveBeenCalledOnce();
  });
});
