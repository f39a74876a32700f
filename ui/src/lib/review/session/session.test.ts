import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compiledSchema, MARIA } from '../../../test/compiledSchema';
import { clinicRecord as sampleClinic } from '../../../test/profiles';
import { newDocumentSeed, rectificationOf, REPORT_ID } from '../../../test/reviewSeeds';
import { settle } from '../../../test/deferred';
import {
  answerCalculation,
  bootstrapped,
  issue,
  openSession,
  ready,
  validation,
  type OpenSession,
} from '../../../test/sessionHarness';
import { PLACEHOLDER_PATIENT } from '../model/constants';
import type { ReviewSeed } from '../model/types';

const schema = compiledSchema();
const RESOLVED_ID = '5d9e2f0a-3b4c-4d5e-8f6a-7b8c9d0e1f2a';
const ID_A = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
const ID_B = '1b4e28ba-2fa1-41d2-883f-0016d3cca427';

const newReportSeed = (kind = 'obstetrico1_tri') => newDocumentSeed(kind);

const clinicRecord = (id: string, name: string, isActive = true) =>
  sampleClinic({ id, name, is_active: isActive });

function rectificationSeed(findings: unknown[] = [], context: Record<string, unknown> = {}): ReviewSeed {
  return rectificationOf('obstetrico2_tri', {
    context: {
      report_kind: 'obstetrico2_tri',
      patient_id: MARIA.id,
      physician_findings: findings,
      ...context,
    },
    extracted: { bpd: 80.1 },
    conclusionOverride: ' Gestação única. ',
  });
}

/** Types the patient's identity and lets the recalculation and requirement check answer. */
async function identify(open: OpenSession, values: Record<string, unknown>): Promise<void> {
  for (const [key, value] of Object.entries(values)) open.session.editClinical(key, value);
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(open.fakes);
}

const identity = {
  patient_name_extracted: 'Maria José Souza',
  patient_birthdate_iso_extracted: '1990-05-01',
  patient_cpf_extracted: '52998224725',
};

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('recalculation', () => {
  it('asks at once on opening, then once 500 ms after the last of a burst of edits, and drops late answers', async () => {
    const { session, fakes, latest } = openSession(newReportSeed());
    session.bootstrapIfNeeded();
    expect(latest().lifecycle).toMatchObject({ inputRevision: 1, calculation: 'pending' });
    await vi.advanceTimersByTimeAsync(0);
    expect(fakes.recalculate.calls).toHaveLength(1);

    for (const value of [4, 45, 45.2]) {
      session.editClinical('crl', value);
      await vi.advanceTimersByTimeAsync(200);
    }
    await vi.advanceTimersByTimeAsync(299);
    expect(fakes.recalculate.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fakes.recalculate.calls).toHaveLength(2);
    expect(fakes.recalculate.last().args[1]).toMatchObject({ crl: 45.2 });
    expect(latest().lifecycle.inputRevision).toBe(4);

    // The opening's answer arrives last of all: it is for an old revision.
    fakes.recalculate.calls[0]?.resolve(ready({ stale: true }, { old: true }));
    await settle();
    expect(latest()).toMatchObject({
      fmf: null,
      lifecycle: { calculation: 'pending', appliedFmfRevision: null },
    });
    expect(latest().displayContext).not.toHaveProperty('stale');
    expect(fakes.validate.calls).toHaveLength(0);

    fakes.recalculate.last().resolve(ready({ shown: true }, { crl_percentile: 50 }));
    await settle();
    expect(latest()).toMatchObject({
      fmf: { crl_percentile: 50 },
      displayContext: { shown: true },
      lifecycle: { calculation: 'current', appliedFmfRevision: 4 },
    });
    // The requirement check follows with the same values the calculation used.
    expect(fakes.validate.calls).toHaveLength(1);
    expect(fakes.validate.last().args).toEqual([
      fakes.recalculate.last().args[0],
      fakes.recalculate.last().args[1],
      null,
      null,
      null,
    ]);
    fakes.validate.last().resolve(validation(false, [issue('crl')]));
    await settle();
    expect(latest().requirementIssues).toEqual([issue('crl')]);
  });

  it('drops a requirement answer once the values moved on', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    open.session.editClinical('crl', 45);
    await vi.advanceTimersByTimeAsync(500);
    open.fakes.recalculate.last().resolve(ready());
    await settle();
    open.session.editClinical('crl', 46);
    open.fakes.validate.last().resolve(validation(false, [issue('crl')]));
    await settle();
    expect(open.latest().requirementIssues).toEqual([]);
  });

  it('only clears the defaulted mark when an edit keeps the same value', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    const before = open.latest().lifecycle;
    expect(open.latest().defaultedKeys).toContain('dating_source');
    open.session.editClinical('dating_source', 'informed');
    expect(open.latest().defaultedKeys).not.toContain('dating_source');
    expect(open.latest().lifecycle).toEqual(before);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('reports failures and incomplete data, and retries a failure at once', async () => {
    const { session, fakes, latest } = await bootstrapped(openSession(newReportSeed()));
    const answer = async (settleWith: (call: ReturnType<typeof fakes.recalculate.last>) => void) => {
      settleWith(fakes.recalculate.last());
      await settle();
    };

    session.editClinical('crl', 45);
    await vi.advanceTimersByTimeAsync(500);
    await answer((call) => call.reject({ code: 'network', message: 'Sem conexão.' }));
    expect(latest()).toMatchObject({
      lifecycle: { calculation: 'failed' },
      recalculationMessage: 'Não foi possível atualizar os resultados no servidor.',
    });

    const calls = fakes.recalculate.calls.length;
    session.retryRecalculation();
    expect(latest().recalculationMessage).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(fakes.recalculate.calls).toHaveLength(calls + 1);
    await answer((call) =>
      call.resolve({
        context: {},
        fmf: null,
        calculation_status: { code: 'missing', message: 'Informe a DUM.' },
      }),
    );
    expect(latest()).toMatchObject({
      lifecycle: { calculation: 'incomplete' },
      recalculationMessage: 'Informe a DUM.',
    });

    session.editClinical('crl', 46);
    await vi.advanceTimersByTimeAsync(500);
    await answer((call) =>
      call.resolve({ context: {}, fmf: null, calculation_status: { code: 'missing', message: null } }),
    );
    expect(latest().recalculationMessage).toBe('Complete os dados necessários para atualizar os cálculos.');

    // Retrying is only for failures.
    session.retryRecalculation();
    await vi.advanceTimersByTimeAsync(1000);
    expect(fakes.recalculate.calls).toHaveLength(calls + 2);
  });

  it('records who typed what and keeps the context in step', async () => {
    const { session, latest } = await bootstrapped(openSession(newReportSeed()));
    session.editClinical('ga_weeks_extracted', 12);
    session.editClinical('dating_source', 'previous_ultrasound');
    expect(latest().extracted).not.toHaveProperty('ga_weeks_extracted');
    expect(latest().authoredKeys).toEqual(['ga_weeks_extracted', 'dating_source']);
    expect(latest().context).not.toHaveProperty('ga_weeks');
    session.editClinical('patient_name_extracted', 'Ana');
    expect(latest().context.patient_name).toBe('Ana');
  });
});

describe('validateForReview', () => {
  it('stops with the required identity errors before sending anything, keeping the screen’s own errors', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    const sent = open.fakes.validate.calls.length;
    await expect(open.session.validateForReview()).resolves.toBe(false);
    expect(open.latest().localInputErrors).toEqual({
      patient_name_extracted: 'Informe o nome da paciente.',
      patient_birthdate_iso_extracted: 'Informe a data de nascimento.',
    });
    expect(open.fakes.validate.calls).toHaveLength(sent);
    expect(open.fakes.resolvePatient.calls).toHaveLength(0);
    expect(open.published.some((snapshot) => snapshot.validating)).toBe(false);

    await identify(open, { patient_name_extracted: 'Ana', patient_birthdate_iso_extracted: '1990-05-01' });
    open.session.setLocalInputError('patient_birthdate_iso_extracted', 'Complete a data de nascimento.');
    await expect(open.session.validateForReview()).resolves.toBe(false);
    expect(open.latest().localInputErrors).toEqual({
      patient_birthdate_iso_extracted: 'Complete a data de nascimento.',
    });
  });

  it('resolves the patient, validates with her id and opens the final review', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    await identify(open, identity);
    open.session.editConclusion('  Laudo.  ');
    const pending = open.session.validateForReview();
    expect(open.latest().validating).toBe(true);
    expect(open.fakes.resolvePatient.last().args).toEqual([
      {
        patientId: PLACEHOLDER_PATIENT.id,
        fullName: 'Maria José Souza',
        cpf: '52998224725',
        birthdateIso: '1990-05-01',
        reportKind: 'obstetrico1_tri',
        extractedOriginal: null,
        extractionProof: null,
      },
    ]);
    open.fakes.resolvePatient.last().resolve({
      patient: { ...MARIA, id: RESOLVED_ID, full_name: 'MARIA JOSE SOUZA', cpf: null },
      extraction_proof: 'proof-r',
    });
    await settle();
    const [context, extracted, conclusion, supersedes] = open.fakes.validate.last().args;
    expect(context).toMatchObject({ patient_id: RESOLVED_ID, patient_name: 'MARIA JOSE SOUZA' });
    expect(context).not.toHaveProperty('patient_cpf');
    expect(extracted).not.toHaveProperty('patient_cpf_extracted');
    expect([conclusion, supersedes]).toEqual(['Laudo.', null]);
    open.fakes.validate
      .last()
      .resolve(validation(true, [{ ...issue('crl', 'Confira.'), severity: 'warning' }]));
    await expect(pending).resolves.toBe(true);
    const snapshot = open.latest();
    expect(snapshot).toMatchObject({ validating: false, finalReviewOpen: true, extractionProof: 'proof-r' });
    expect(snapshot.lifecycle.validatedReviewRevision).toBe(snapshot.lifecycle.reviewRevision);
    expect(snapshot.patient.id).toBe(RESOLVED_ID);
    expect(snapshot.issues).toHaveLength(1);

    open.session.editConclusion('Laudo revisto.');
    expect(open.latest()).toMatchObject({
      finalReviewOpen: false,
      issues: [],
      lifecycle: { validatedReviewRevision: null },
    });
  });

  it('keeps the final review closed when the service is not ready', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    await identify(open, identity);
    const pending = open.session.validateForReview();
    open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    open.fakes.validate.last().resolve(validation(false, [issue('crl')]));
    await expect(pending).resolves.toBe(false);
    expect(open.latest()).toMatchObject({
      finalReviewOpen: false,
      issues: [issue('crl')],
      requirementIssues: [issue('crl')],
    });
  });

  type Outcome = 'false' | 'rejects';
  it.each<[string, (open: OpenSession) => Promise<void>, Outcome]>([
    [
      'an edit while the patient is resolved',
      async (open) => {
        open.session.editConclusion('Novo texto');
        open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
      },
      'false',
    ],
    [
      'an edit while the report is validated',
      async (open) => {
        open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
        await settle();
        open.session.editConclusion('Novo texto');
        open.fakes.validate.last().resolve(validation(true));
      },
      'false',
    ],
    [
      'a failed resolution',
      async (open) =>
        open.fakes.resolvePatient.last().reject({ code: 'patient_identity_ambiguous', message: 'x' }),
      'rejects',
    ],
    [
      'a failed validation',
      async (open) => {
        open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
        await settle();
        open.fakes.validate.last().reject({ code: 'network', message: 'x' });
      },
      'rejects',
    ],
  ])('clears the validating flag after %s', async (_name, interfere, outcome) => {
    const open = await bootstrapped(openSession(newReportSeed()));
    await identify(open, identity);
    const pending = open.session.validateForReview();
    expect(open.latest().validating).toBe(true);
    await interfere(open);
    if (outcome === 'false') await expect(pending).resolves.toBe(false);
    else await expect(pending).rejects.toMatchObject({ message: 'x' });
    expect(open.latest()).toMatchObject({ validating: false, finalReviewOpen: false });
    expect(open.session.current().validating).toBe(false);
  });

  it('is refused while results are not current, and a second check waits for the first', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    await identify(open, identity);
    open.session.editClinical('crl', 45);
    await expect(open.session.validateForReview()).resolves.toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    open.fakes.recalculate.last().resolve(ready());
    await settle();

    const first = open.session.validateForReview();
    await expect(open.session.validateForReview()).resolves.toBe(false);
    expect(open.fakes.resolvePatient.calls).toHaveLength(1);
    open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    open.fakes.validate.last().resolve(validation(true));
    await expect(first).resolves.toBe(true);
  });
});

describe('emission', () => {
  async function validated(): Promise<OpenSession> {
    const open = await bootstrapped(openSession(newReportSeed()));
    await identify(open, identity);
    const pending = open.session.validateForReview();
    open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    open.fakes.validate.last().resolve(validation(true));
    await pending;
    return open;
  }

  async function revalidate(open: OpenSession): Promise<void> {
    const pending = open.session.validateForReview();
    open.fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    open.fakes.validate.last().resolve(validation(true));
    await pending;
  }

  it('retries with the same id until a conflict, which closes the final review and needs a new one', async () => {
    const open = await validated();
    const { session } = open;
    expect(session.requestEmission(ID_A)).toBe(ID_A);
    session.settleEmission({ kind: 'failed' });
    expect(session.requestEmission(ID_B)).toBe(ID_A);

    session.settleEmission({ kind: 'rejected', issues: [issue('crl')] });
    expect(open.latest()).toMatchObject({ finalReviewOpen: false, issues: [issue('crl')] });
    expect(session.requestEmission(ID_B)).toBeNull();
    await revalidate(open);
    expect(session.requestEmission(ID_B)).toBe(ID_A);

    session.settleEmission({ kind: 'conflict' });
    expect(open.latest().finalReviewOpen).toBe(false);
    await revalidate(open);
    expect(session.requestEmission(ID_B)).toBe(ID_B);
  });

  it('is refused while dictating', async () => {
    const open = await validated();
    open.session.isDictatingConclusion = true;
    expect(open.session.requestEmission(ID_A)).toBeNull();
    open.session.isDictatingConclusion = false;
    expect(open.session.requestEmission(ID_A)).toBe(ID_A);
  });
});

describe('published snapshots', () => {
  it('share every value an edit did not change, frozen so that the screen cannot change the session through them', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    open.session.editClinical('crl', 45);
    await vi.advanceTimersByTimeAsync(500);
    open.fakes.recalculate.last().resolve(ready({}, { crl_percentile: 50 }));
    await settle();
    const before = open.latest();
    open.session.editConclusion('Gestação única.');
    const after = open.latest();
    expect(after).not.toBe(before);
    for (const key of [
      'fmf',
      'extracted',
      'issues',
      'requirementIssues',
      'derivedValues',
      'displayContext',
      'patient',
    ] as const) {
      expect(after[key]).toBe(before[key]);
    }
    expect(after.conclusionOverride).toBe('Gestação única.');
    expect(() => {
      (after.extracted as Record<string, unknown>).crl = 1;
    }).toThrow(TypeError);
    expect(open.session.current().extracted.crl).toBe(45);
  });
});

describe('rectification', () => {
  it('opens with the stored conclusion and the non-blank findings, and always sends an empty findings list', () => {
    const { session } = openSession(
      rectificationSeed([{ description: ' Cisto simples. ' }, { description: '  ' }, 'texto']),
    );
    const snapshot = session.current();
    expect(snapshot.conclusionOverride).toBe('Gestação única.\nCisto simples.');
    expect(snapshot.context.physician_findings).toEqual([]);
    expect(snapshot.displayContext.physician_findings).toEqual([]);
    expect(snapshot.patient).toEqual(MARIA);
    expect(session.resolvesPatientInline()).toBe(false);
  });

  it('takes a document rectification’s conclusion from its body', () => {
    const { session } = openSession(
      rectificationSeed([{ description: 'Achado.' }], { document_body: 'Corpo do laudo.' }),
    );
    expect(session.current().conclusionOverride).toBe('Corpo do laudo.');
    session.editConclusion('Corpo novo.');
    expect(session.current().context.document_body).toBe('Corpo novo.');
  });

  it('needs a classification before it is checked or issued, and never re-reads the exam', async () => {
    const open = await bootstrapped(openSession(rectificationSeed()));
    await expect(open.session.validateForReview()).resolves.toBe(false);
    expect(open.session.requestEmission(ID_A)).toBeNull();
    await expect(open.session.appendMeasurements(schema)).resolves.toBeNull();
    expect(open.fakes.pickAdditional.calls).toHaveLength(0);

    const revision = open.latest().lifecycle.reviewRevision;
    open.session.setRectificationKind('adendo');
    expect(open.latest()).toMatchObject({
      rectificationKind: 'adendo',
      lifecycle: { reviewRevision: revision + 1 },
    });
    const pending = open.session.validateForReview();
    expect(open.fakes.resolvePatient.calls).toHaveLength(0);
    expect(open.fakes.validate.last().args[3]).toBe(REPORT_ID);
    open.fakes.validate.last().resolve(validation(true));
    await expect(pending).resolves.toBe(true);
  });
});

describe('clinics', () => {
  const a = clinicRecord('0b7f4a52-8c1d-4e2f-9a3b-5c6d7e8f9a01', 'A', false);
  const b = clinicRecord('0b7f4a52-8c1d-4e2f-9a3b-5c6d7e8f9a02', 'B');
  const restored = clinicRecord('0b7f4a52-8c1d-4e2f-9a3b-5c6d7e8f9a03', 'Arquivada', false);

  it('selects the first active clinic, or keeps the restored one listed and selected', () => {
    const fresh = openSession(newReportSeed());
    fresh.session.applyClinics([a, b]);
    expect(fresh.latest()).toMatchObject({ clinics: [a, b], selectedClinicID: b.id });

    const seed = { ...rectificationSeed(), restoredClinic: restored };
    const reopened = openSession(seed);
    reopened.session.applyClinics([a, b]);
    expect(reopened.latest()).toMatchObject({ clinics: [a, b, restored], selectedClinicID: restored.id });
  });

  it('voids a validation when another clinic is chosen', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    open.session.applyClinics([a, b]);
    const revision = open.latest().lifecycle.reviewRevision;
    open.session.selectClinic(a.id);
    expect(open.latest()).toMatchObject({
      selectedClinicID: a.id,
      lifecycle: { reviewRevision: revision + 1 },
    });
  });
});

describe('disposal', () => {
  it('cancels the waiting recalculation and publishes nothing afterwards', async () => {
    const open = await bootstrapped(openSession(newReportSeed()));
    open.session.editClinical('crl', 45);
    const count = open.published.length;
    open.session.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    open.session.editConclusion('Texto');
    expect(open.fakes.recalculate.calls).toHaveLength(1);
    expect(open.published).toHaveLength(count);
  });
});
