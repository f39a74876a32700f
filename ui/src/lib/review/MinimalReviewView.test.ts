import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compiledSchema } from './__fixtures__/compiledSchema';
import { profileWith } from './__fixtures__/hostHarness';
import { fakeServices, ready, settle, validation } from './__fixtures__/sessionHarness';
import { PLACEHOLDER_PATIENT } from './constants';
import MinimalReviewView from './MinimalReviewView.svelte';
import { asDocumentReview, buildInitialDraft } from './seed';

const schema = compiledSchema();

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('MinimalReviewView', () => {
  it('runs the seed’s session with the profile’s clinics and goes back on request', async () => {
    const { fakes, services } = fakeServices();
    const seed = asDocumentReview(buildInitialDraft(schema, 'obstetrico1_tri', PLACEHOLDER_PATIENT, {}, null, null, '2026-03-10'), null);
    const onback = vi.fn();
    const { unmount } = render(MinimalReviewView, { props: { seed, schema, profile: profileWith(), onback, services } });
    expect(screen.getByText('Obstétrico 1º trim.').tagName).toBe('H2');
    await vi.advanceTimersByTimeAsync(0);
    expect(fakes.recalculate.calls).toHaveLength(1);
    expect(screen.getByText('Atualizando os cálculos…')).toBeInTheDocument();

    fakes.recalculate.last().resolve(ready());
    await settle();
    fakes.validate.last().resolve(validation(false));
    await settle();
    // The profile's clinic is the one the requirement check names.
    expect(fakes.validate.last().args[4]).toBe(profileWith().clinic.id);
    expect(screen.queryByText('Atualizando os cálculos…')).toBeNull();

    await fireEvent.click(screen.getByText('Voltar'));
    expect(onback).toHaveBeenCalledOnce();
    unmount();
  });
});
