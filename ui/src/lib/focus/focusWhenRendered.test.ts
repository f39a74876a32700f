import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { focusWhenRendered } from './focusWhenRendered';

// The frames the page asks for, let through one at a time by the test.
let frames: FrameRequestCallback[] = [];

async function nextFrame(): Promise<void> {
  for (let turn = 0; turn < 20 && frames.length === 0; turn += 1) await Promise.resolve();
  for (const frame of frames.splice(0)) frame(0);
  for (let turn = 0; turn < 5; turn += 1) await Promise.resolve();
}

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (frame: FrameRequestCallback) => frames.push(frame));
  document.body.innerHTML = '<button id="save">Salvar e continuar</button><input id="other" />';
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

const at = (id: string) => document.getElementById(id) as HTMLElement;

function addTitle(): HTMLElement {
  const title = document.createElement('h1');
  title.id = 'screen-title';
  title.tabIndex = -1;
  document.body.append(title);
  return title;
}

describe('a focus move to an element not rendered yet', () => {
  it('lands once the element renders, frames after the one that had the focus went away', async () => {
    at('save').focus();
    const moving = focusWhenRendered('screen-title');
    at('save').remove();
    await nextFrame();
    await nextFrame();
    const title = addTitle();
    await nextFrame();
    expect(await moving).toBe(true);
    expect(document.activeElement).toBe(title);
  });

  it('waits while the target cannot take the focus (still disabled), then lands', async () => {
    const field = at('other') as HTMLInputElement;
    field.disabled = true;
    const moving = focusWhenRendered(() => field, { since: null });
    await nextFrame();
    expect(document.activeElement).toBe(document.body);
    field.disabled = false;
    await nextFrame();
    expect(await moving).toBe(true);
    expect(document.activeElement).toBe(field);
  });

  it.each([
    ['right away, before the change rendered', true],
    ['while the target had not rendered yet', false],
  ])('never takes the focus from the field the physician went to %s', async (_case, early) => {
    at('save').focus();
    const moving = focusWhenRendered('screen-title');
    if (early) at('other').focus();
    await nextFrame();
    if (!early) at('other').focus();
    addTitle();
    await nextFrame();
    expect(await moving).toBe(false);
    expect(document.activeElement).toBe(at('other'));
  });

  it('takes the focus from anywhere when told to, as a new screen does', async () => {
    at('other').focus();
    const moving = focusWhenRendered('screen-title', { always: true });
    await nextFrame();
    const title = addTitle();
    await nextFrame();
    expect(await moving).toBe(true);
    expect(document.activeElement).toBe(title);
  });

  it('gives up on a target that never comes, leaving the focus where it is', async () => {
    const moving = focusWhenRendered('screen-title', { since: null });
    for (let frame = 0; frame < 130; frame += 1) await nextFrame();
    expect(await moving).toBe(false);
    expect(document.activeElement).toBe(document.body);
  });
});
