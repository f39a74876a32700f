import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { focusAfterRender } from './focus';

// The frames the page asks for, let through by the test: a frame that comes late, as on a
// busy machine, after the physician has acted.
let frames: FrameRequestCallback[] = [];

/** Once the move has asked for its frame (after the next rendering), lets that frame come. */
async function nextFrame(): Promise<void> {
  for (let turn = 0; turn < 20 && frames.length === 0; turn += 1) await Promise.resolve();
  expect(frames).toHaveLength(1);
  for (const frame of frames.splice(0)) frame(0);
}

/** The patient step's three inputs and the button that asked for the move, on the page. */
function page() {
  document.body.innerHTML = `
    <input id="name" /><input id="birth" /><input id="cpf" />
    <button id="continue">Conferir laudo</button>`;
  const at = (id: string) => document.getElementById(id) as HTMLElement;
  return { name: at('name'), birth: at('birth'), cpf: at('cpf'), button: at('continue') };
}

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (frame: FrameRequestCallback) => frames.push(frame));
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('a focus move after the next frame', () => {
  it.each([
    ['the focus is still where it was when the move was asked for', () => {}, 'name'],
    ['the focus was left on the body', (fields: ReturnType<typeof page>) => fields.button.blur(), 'name'],
    [
      'the element that held the focus is gone',
      (fields: ReturnType<typeof page>) => fields.button.remove(),
      'name',
    ],
    [
      'the physician went to another field meanwhile',
      (fields: ReturnType<typeof page>) => fields.birth.focus(),
      'birth',
    ],
  ])('when %s, ends on the right element', async (_case, meanwhile, expected) => {
    const fields = page();
    fields.button.focus();
    const moving = focusAfterRender('name');
    meanwhile(fields);
    await nextFrame();
    await moving;
    expect(document.activeElement?.id).toBe(expected);
  });

  it('keeps to where the physician was when they asked, though a wait came between', async () => {
    const fields = page();
    fields.button.focus();
    const asked = document.activeElement;
    // During the wait the physician went on typing in the CPF; the move is asked for only now.
    fields.cpf.focus();
    const moving = focusAfterRender('name', asked);
    await nextFrame();
    await moving;
    expect(document.activeElement).toBe(fields.cpf);
  });
});
