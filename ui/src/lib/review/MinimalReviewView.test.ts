import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compiledSchema } from './__fixtures__/compiledSchema';
import { profileWith } from './__fixtures__/hostHarness';
import { fakeServices, ready, settle, stagedPdf, validation, worksheet } from './__fixtures__/sessionHarness';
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
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Novo laudo · paciente a identificar');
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

  it('reads further exam files into the review and hands its files to the shell; a refused reading only shows why', async () => {
    const { fakes, services } = fakeServices();
    const seed = asDocumentReview(buildInitialDraft(schema, 'obstetrico1_tri', PLACEHOLDER_PATIENT, {}, null, null, '2026-03-10'), null);
    const onattachments = vi.fn();
    render(MinimalReviewView, { props: { seed, schema, profile: profileWith(), onback: vi.fn(), onattachments, services } });
    await vi.advanceTimersByTimeAsync(0);
    const scan = screen.getByRole('button', { name: 'Escanear nova imagem' });

    await fireEvent.click(scan);
    expect(scan).toBeDisabled();
    fakes.pickAdditional.last().resolve([stagedPdf('f1')]);
    await settle();
    fakes.processAdditional.last().resolve(worksheet({ crl: 41.5 }));
    await settle();
    fakes.builderMeasurements.last().resolve({ text: 'CCN: 41,5 mm' });
    await settle();
    expect(onattachments).toHaveBeenCalledExactlyOnceWith([stagedPdf('f1')]);
    expect(screen.getByRole('list', { name: 'Arquivos do exame' })).toHaveTextContent('f1.pdf');

    await fireEvent.click(scan);
    fakes.pickAdditional.last().resolve(['f2', 'f3', 'f4', 'f5', 'f6'].map((id) => stagedPdf(id)));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('no máximo 5 arquivos do exame');
    expect(onattachments).toHaveBeenCalledOnce();
    expect(fakes.discarded).toEqual(['f2', 'f3', 'f4', 'f5', 'f6']);
    expect(scan).toBeEnabled();
  });

  it('offers no reading in a rectification', () => {
    const { services } = fakeServices();
    const seed = buildInitialDraft(schema, 'obstetrico1_tri', PLACEHOLDER_PATIENT, {}, { reportID: 'r1', reportKind: 'obstetrico1_tri', kind: null }, null, '2026-03-10');
    render(MinimalReviewView, { props: { seed, schema, profile: profileWith(), onback: vi.fn(), services } });
    expect(screen.getByText('Retificação de laudo emitido')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Escanear nova imagem' })).toBeNull();
  });
});
