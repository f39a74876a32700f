import { render } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import ContextReader from '../../test/ContextReader.svelte';
import { contextEntry, contextKey, inject, injectOptional } from './typedContext';
import { getReviewServices, REVIEW_SERVICES } from '$lib/review/session/servicesContext';
import { APP_FLOW, getAppFlow } from '$lib/shell/flow/appFlowContext';
import { getReviewKeeper, REVIEW_KEEPER } from '$lib/shell/review/keeperContext';

function readWith(read: () => unknown, context = new Map<symbol, unknown>()): unknown {
  let value: unknown = 'not read';
  render(ContextReader, { props: { read, onread: (v) => (value = v) }, context });
  return value;
}

describe('typed contexts', () => {
  const KEY = contextKey<{ name: string }>('probe', 'nothing provides the probe');

  it('gives what was provided, and the optional form a fallback only where nothing was', () => {
    const given = { name: 'provided' };
    const context = new Map([contextEntry(KEY, given)]);
    expect(readWith(() => inject(KEY), context)).toBe(given);
    expect(readWith(() => injectOptional(KEY, { name: 'fallback' }), context)).toBe(given);
    expect(readWith(() => injectOptional(KEY))).toBeUndefined();
    expect(readWith(() => injectOptional(KEY, { name: 'fallback' }))).toEqual({ name: 'fallback' });
  });

  it('keeps two keys of the same name apart', () => {
    const other = contextKey<{ name: string }>('probe', 'nothing provides the other probe');
    const context = new Map([contextEntry(KEY, { name: 'first' })]);
    expect(() => readWith(() => inject(other), context)).toThrow('nothing provides the other probe');
  });

  // A forgotten provider fails as the component starts, in words that say which one.
  it.each([
    [
      "the review's host calls",
      getReviewServices,
      REVIEW_SERVICES.missing,
      'the review screen is shown without its host calls',
    ],
    ['the signed-in flow', getAppFlow, APP_FLOW.missing, 'a routed screen is shown outside the shell'],
    [
      "the review's keeper",
      getReviewKeeper,
      REVIEW_KEEPER.missing,
      'the review screen is shown outside its keeper',
    ],
  ])('%s, read with no provider, throws', (_name, get, missing, text) => {
    expect(missing).toBe(text);
    expect(() => readWith(get)).toThrow(text);
  });
});
