import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compiledSchema, MARIA } from '../../../test/compiledSchema';
import { settle } from '../../../test/deferred';
import { profileWith } from '../../../test/hostHarness';
import { issuedReport } from '../../../test/reviewReplies';
import { newDocumentSeed, rectificationOf } from '../../../test/reviewSeeds';
import {
  answerCalculation,
  fakeServices,
  issue,
  ready,
  stagedPdf,
  validation,
  worksheet,
} from '../../../test/sessionHarness';
import { PLACEHOLDER_PATIENT } from '../model/constants';
import { deepFreeze } from '../model/seed';
import type { ReviewSeed } from '../model/types';
import ReviewView from './ReviewView.svelte';
import { reviewContext } from '../../../test/reviewContext';

// The patient step of a written report, as the physician meets it on the review screen.

const schema = compiledSchema();
const BODY = 'Fígado de dimensões normais.';

/** A new written report with its text; the patient's identity as the exam's files gave it, if at all. */
function writtenReport(patient = PLACEHOLDER_PATIENT, read: Record<string, unknown> = {}): ReviewSeed {
  const seed = newDocumentSeed('abdome_superior', patient);
  return deepFreeze({
    ...seed,
    context: { ...seed.context, document_body: BODY },
    extracted: { ...seed.extracted, ...read },
    extractedOriginal: { ...read },
    extractionProof: Object.keys(read).length > 0 ? 'proof-1' : null,
  });
}

function show(seed: ReviewSeed) {
  const { fakes, services } = fakeServices();
  const callbacks = {
    onback: vi.fn(),
    onfinished: vi.fn(),
    onbalance: vi.fn(),
    onreference: vi.fn(),
    onattachments: vi.fn(),
    onnavigate: vi.fn(),
    onemission: vi.fn(),
  };
  render(ReviewView, {
    props: {
      seed,
      schema,
      profile: profileWith(),
      nextEmissionID: () => 'emission-1',
    },
    context: reviewContext(services, callbacks),
  });
  return { fakes, ...callbacks };
}

type Shown = ReturnType<typeof show>;

/** The first calculation answered and the clinic chosen: the paper with its text. */
async function onThePaper(seed: ReviewSeed): Promise<Shown> {
  const shown = show(seed);
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(shown.fakes);
  await fireEvent.click(screen.getByRole('button', { name: 'Clínica Aurora' }));
  return shown;
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

async function typeInto(label: string, text: string): Promise<void> {
  await fireEvent.input(field(label), { target: { value: text } });
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the patient step of a written report', () => {
  it('takes "Conferir laudo" right after the last keystroke: it waits for the results, also of what is typed meanwhile, then issues', async () => {
    const { fakes, onemission } = await onThePaper(writtenReport());
    await fireEvent.click(screen.getByRole('button', { name: 'Avançar' }));
    await typeInto('Nome', 'Maria José Souza');
    await typeInto('Nascimento', '01051990');
    const calculations = fakes.recalculate.calls.length;

    // Still being calculated, and yet it may be clicked: the burst of typing is over, so its
    // recalculation goes out at once.
    const button = screen.getByRole('button', { name: 'Conferir laudo' });
    expect(button).toBeEnabled();
    await fireEvent.click(button);
    await settle();
    expect(fakes.recalculate.calls).toHaveLength(calculations + 1);
    expect(screen.getByRole('button', { name: 'Conferindo…' })).toBeDisabled();

    // The CPF typed while it waits is part of what is checked and issued.
    await typeInto('CPF opcional', '52998224725');
    await settle();
    expect(fakes.recalculate.calls).toHaveLength(calculations + 2);
    fakes.recalculate.calls[calculations]?.resolve(ready());
    await settle();
    expect(fakes.resolvePatient.calls).toHaveLength(0);
    fakes.recalculate.last().resolve(ready());
    await settle();
    expect(fakes.resolvePatient.last().args[0]).toMatchObject({
      fullName: 'Maria José Souza',
      birthdateIso: '1990-05-01',
      cpf: '52998224725',
    });
    fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    fakes.validate.last().resolve(validation(true));
    await settle();
    expect(fakes.generate.last().args[0]).toMatchObject({ emission_id: 'emission-1' });
    fakes.generate.last().resolve(issuedReport());
    await settle();
    expect(onemission).toHaveBeenLastCalledWith('issued');
  });

  it('goes no further once "Voltar" is chosen while it waits', async () => {
    const { fakes } = await onThePaper(writtenReport());
    await fireEvent.click(screen.getByRole('button', { name: 'Avançar' }));
    await typeInto('Nome', 'Maria José Souza');
    await typeInto('Nascimento', '01051990');
    await fireEvent.click(screen.getByRole('button', { name: 'Conferir laudo' }));
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Voltar' }));
    expect(screen.getByRole('button', { name: 'Avançar' })).toBeEnabled();
    fakes.recalculate.last().resolve(ready());
    await settle();
    expect(fakes.resolvePatient.calls).toHaveLength(0);
    expect(fakes.generate.calls).toHaveLength(0);
    expect(screen.getByRole('textbox', { name: 'Laudo' })).toHaveTextContent(BODY);
  });

  it('keeps a half-typed birth date and CPF when a reading asked for before brings others', async () => {
    const { fakes } = await onThePaper(writtenReport());
    await fireEvent.click(screen.getByRole('button', { name: 'Escanear nova imagem' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Avançar' }));
    await typeInto('Nascimento', '1503');
    await typeInto('CPF opcional', '529');

    fakes.pickAdditional.last().resolve([stagedPdf('f1')]);
    await settle();
    fakes.processAdditional.last().resolve(
      worksheet({
        patient_name_extracted: 'Maria José Souza',
        patient_birthdate_iso_extracted: '1990-05-01',
        patient_cpf_extracted: '52998224725',
      }),
    );
    await settle();
    fakes.builderMeasurements.last().resolve({ text: '' });
    await settle();

    // What the physician typed stays; only the name, which they had not touched, is the reading's.
    expect(field('Nascimento').value).toBe('15/03');
    expect(field('CPF opcional').value).toBe('529');
    expect(field('Nome').value).toBe('Maria José Souza');
    expect(screen.getByText('Complete a data de nascimento.')).toBeInTheDocument();
  });
});

describe('"Rever paciente" on an issue of the patient', () => {
  const identity = {
    patient_name_extracted: 'Maria José Souza',
    patient_birthdate_iso_extracted: '1990-05-01',
  };

  /** "Avançar" on a report whose files named the patient, refused for her identity. */
  async function refusedForThePatient(seed: ReviewSeed, keys: string[]): Promise<Shown> {
    const shown = await onThePaper(seed);
    await fireEvent.click(screen.getByRole('button', { name: 'Avançar' }));
    await settle();
    if (shown.fakes.resolvePatient.calls.length > 0) {
      shown.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: 'proof-1' });
      await settle();
    }
    shown.fakes.validate.last().resolve(
      validation(false, [
        {
          ...issue(keys[0] ?? 'patient', 'Confira a identificação da paciente.'),
          target: { route: 'patient', field_keys: keys },
        },
      ]),
    );
    await settle();
    return shown;
  }

  it.each([
    [
      'the birth date, which the service named',
      ['patient_birthdate_iso_extracted'],
      'patient-birthdate-iso-extracted',
    ],
    ['the CPF, which the service named', ['patient_cpf_extracted'], 'patient-cpf-extracted'],
    ['the name, when the service named no input', [], 'patient-name-extracted'],
  ])(
    'opens the written report’s own patient step on %s, and keeps the text',
    async (_case, keys, focused) => {
      const { onback } = await refusedForThePatient(writtenReport(PLACEHOLDER_PATIENT, identity), keys);
      const notice = screen.getByText('Confira a identificação da paciente.').closest('[role="alert"]');
      await fireEvent.click(within(notice as HTMLElement).getByRole('button', { name: 'Rever paciente' }));
      await vi.advanceTimersByTimeAsync(50);
      expect(onback).not.toHaveBeenCalled();
      expect(screen.getByRole('heading', { name: 'Identificação da paciente' })).toBeInTheDocument();
      expect(document.activeElement?.id).toBe(focused);
      expect(field('Nascimento').value).toBe('01/05/1990');

      await fireEvent.click(screen.getByRole('button', { name: 'Voltar' }));
      expect(screen.getByRole('textbox', { name: 'Laudo' })).toHaveTextContent(BODY);
    },
  );

  it('shows a patient the report only names on that step', async () => {
    const { onback } = await refusedForThePatient(writtenReport(MARIA, identity), ['patient_cpf_extracted']);
    await fireEvent.click(screen.getByRole('button', { name: 'Rever paciente' }));
    await vi.advanceTimersByTimeAsync(50);
    expect(onback).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(screen.getByRole('region', { name: 'Paciente selecionada' }));
  });

  it('goes back from a form review, which has no patient step', async () => {
    const seed = rectificationOf('abdome_superior', {
      context: { report_kind: 'abdome_superior' },
      extracted: { hepatometria_d_mm: 140 },
      conclusionOverride: 'Fígado normal.',
    });
    const shown = show(seed);
    await vi.advanceTimersByTimeAsync(500);
    await answerCalculation(shown.fakes);
    await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
      target: { value: 'adendo' },
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Conferir laudo' }));
    await settle();
    shown.fakes.validate.last().resolve(
      validation(false, [
        {
          ...issue('patient_cpf_extracted', 'Confira a identificação da paciente.'),
          target: { route: 'patient', field_keys: ['patient_cpf_extracted'] },
        },
      ]),
    );
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Rever paciente' }));
    expect(shown.onback).toHaveBeenCalledOnce();
  });
});
