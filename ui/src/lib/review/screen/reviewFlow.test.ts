import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { IssuedReport } from '$lib/host/records/reports';
import { Lifetime } from '$lib/lifetime';
import { compiledSchema, MARIA } from '../../../test/compiledSchema';
import { profileWith } from '../../../test/hostHarness';
import { settle } from '../../../test/deferred';
import { newDocumentSeed, rectificationOf, REPORT_ID } from '../../../test/reviewSeeds';
import {
  answerCalculation,
  fakeServices,
  issue,
  stagedPdf,
  validation,
  type FakeReviewServices,
} from '../../../test/sessionHarness';
import { PLACEHOLDER_PATIENT } from '../model/constants';
import { deepFreeze } from '../model/seed';
import type { ReviewSeed } from '../model/types';
import {
  ISSUED_EARLIER_MESSAGE,
  STALE_VALIDATION_MESSAGE,
  UNCONFIRMED_EMISSION_MESSAGE,
  UNREADABLE_REFUSAL_MESSAGE,
} from '../model/emissionOutcome';
import { RESULTS_UPDATING_MESSAGE, ReviewFlow, WAIT_FOR_READING_MESSAGE } from './reviewFlow.svelte';

const schema = compiledSchema();
const FORM_KIND = 'abdome_superior';

function documentSeed(
  patient = PLACEHOLDER_PATIENT,
  read: Record<string, unknown> = {},
  proof: string | null = null,
): ReviewSeed {
  const seed = newDocumentSeed(FORM_KIND, patient);
  return deepFreeze({
    ...seed,
    extracted: { ...seed.extracted, ...read },
    extractedOriginal: proof === null ? {} : { ...read },
    extractionProof: proof,
  });
}

function rectificationSeed(): ReviewSeed {
  return rectificationOf(FORM_KIND, {
    context: { report_kind: FORM_KIND },
    extracted: { hepatometria_d_mm: 140 },
    conclusionOverride: 'Fígado normal.',
  });
}

function issuedReport(balanceCents: number | null = 4500): IssuedReport {
  return {
    handle: '0f8fad5b-d9cb-469f-a165-70867728950e',
    url: 'quillora-pdf://localhost/0f8fad5b-d9cb-469f-a165-70867728950e',
    reportId: 'f47ac10b-58cc-4372-a567-0e02b2c3d479',
    fileName: 'laudo-f47ac10b-58cc-4372-a567-0e02b2c3d479.pdf',
    chargedCents: 500,
    balanceCents,
  };
}

/** A flow over fake services whose first calculation and requirement check have answered. */
async function openFlow(seed: ReviewSeed, lifetime?: Lifetime) {
  const { fakes, services } = fakeServices();
  const focused: string[] = [];
  const callbacks = {
    onback: vi.fn(),
    onbalance: vi.fn(),
    onemission: vi.fn(),
    onreference: vi.fn<(key: string, value: string) => unknown>(),
    onattachments: vi.fn(),
  };
  let emissions = 0;
  const flow = new ReviewFlow({
    seed,
    schema,
    services,
    lifetime,
    nextEmissionID: () => `emission-${++emissions}`,
    ...callbacks,
    focusElement: async (id) => {
      focused.push(id);
    },
    focusOnActivation: async () => {
      focused.push('(activation)');
    },
  });
  flow.start();
  await recalculated(fakes);
  return { flow, fakes, focused, ...callbacks };
}

type Fakes = FakeReviewServices;

/** Lets the waiting recalculation run and answers it and its requirement check. */
async function recalculated(fakes: Fakes): Promise<void> {
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(fakes);
}

/** Runs "Conferir laudo"/"Avançar" with the service's answer to the check. */
async function continueWith(flow: ReviewFlow, fakes: Fakes, answer = validation(true)): Promise<void> {
  const before = fakes.validate.calls.length;
  const running = flow.continueReview();
  await settle();
  if (fakes.validate.calls.length > before) fakes.validate.last().resolve(answer);
  await running;
}

/** A rectification classified and checked, its final review open. */
async function finalReview(lifetime?: Lifetime) {
  const open = await openFlow(rectificationSeed(), lifetime);
  open.flow.setRectificationKind('correcao');
  await continueWith(open.flow, open.fakes);
  expect(open.flow.stage).toBe('final');
  return open;
}

/** Runs "Gerar PDF" with the service's answer. */
async function emitWith(
  flow: ReviewFlow,
  fakes: Fakes,
  answer: { issued: IssuedReport } | { failure: unknown },
) {
  const before = fakes.generate.calls.length;
  const running = flow.emit();
  await settle();
  if (fakes.generate.calls.length > before) {
    if ('issued' in answer) fakes.generate.last().resolve(answer.issued);
    else fakes.generate.last().reject(answer.failure);
  }
  await running;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('continuing a document review', () => {
  it('asks for the patient first, then refuses blank and half-typed identity locally', async () => {
    const { flow, fakes, focused } = await openFlow(documentSeed());
    flow.editConclusion('Fígado de dimensões normais.');
    const checks = fakes.validate.calls.length;

    await flow.continueReview();
    expect(flow.patientStep).toBe(true);
    expect(focused).toEqual(['patient-name-extracted']);

    flow.typeCpf('123');
    expect(flow.cpfText).toBe('123');
    await flow.continueReview();
    expect(flow.snapshot?.localInputErrors).toEqual({
      patient_name_extracted: 'Informe o nome da paciente.',
      patient_birthdate_iso_extracted: 'Informe a data de nascimento.',
      patient_cpf_extracted: 'Complete os 11 dígitos do CPF.',
    });
    expect(focused.at(-1)).toBe('patient-name-extracted');

    flow.typeName('Maria José Souza');
    flow.typeBirthDate('3/1/20');
    expect(flow.snapshot?.localInputErrors.patient_birthdate_iso_extracted).toBe(
      'Complete a data de nascimento.',
    );
    await flow.continueReview();
    // The half-typed date keeps its own error rather than "Informe a data de nascimento.".
    expect(flow.snapshot?.localInputErrors.patient_birthdate_iso_extracted).toBe(
      'Complete a data de nascimento.',
    );
    expect(focused.at(-1)).toBe('patient-birthdate-iso-extracted');

    flow.typeBirthDate('31022020');
    expect(flow.snapshot?.localInputErrors.patient_birthdate_iso_extracted).toBe(
      'Informe uma data de nascimento válida.',
    );
    flow.typeBirthDate('01051990');
    flow.typeCpf('');
    expect(flow.snapshot?.localInputErrors).toEqual({});
    expect(flow.snapshot?.extracted).toMatchObject({ patient_birthdate_iso_extracted: '1990-05-01' });
    expect(flow.snapshot?.extracted).not.toHaveProperty('patient_cpf_extracted');
    // Nothing reached the service while the identity was incomplete.
    expect(fakes.validate.calls).toHaveLength(checks);
    expect(fakes.resolvePatient.calls).toHaveLength(0);
  });

  it('skips the patient step when the files named the patient, checks and issues at once', async () => {
    const read = {
      patient_name_extracted: 'Maria José Souza',
      patient_birthdate_iso_extracted: '1990-05-01',
    };
    const { flow, fakes, onbalance, onemission } = await openFlow(documentSeed(MARIA, read, 'proof-1'));
    expect(flow.stage).toBe('clinics');
    const clinic = profileWith().clinic;
    flow.applyClinics([clinic]);
    flow.chooseClinic(clinic.id);
    expect(flow.stage).toBe('review');
    flow.editConclusion('Fígado normal.');
    await recalculated(fakes);
    const running = flow.continueReview();
    await settle();
    fakes.validate.last().resolve(validation(true));
    await settle();
    expect(flow.patientStep).toBe(false);
    expect(flow.generating).toBe(true);
    const input = fakes.generate.last().args[0];
    expect(input).toMatchObject({
      emission_id: 'emission-1',
      extraction_proof: 'proof-1',
      extracted_original: read,
      supersedes_report_id: null,
      rectification: null,
      clinic_id: clinic.id,
    });
    fakes.generate.last().resolve(issuedReport(4500));
    await running;
    expect(flow.stage).toBe('issued');
    expect(onemission.mock.calls).toEqual([['running'], ['issued']]);
    expect(onbalance).toHaveBeenCalledExactlyOnceWith(4500);
  });

  it('leaves the patient step for the paper when the refused issue is the text, and lists what it has no place for', async () => {
    const { flow, fakes, focused } = await openFlow(documentSeed());
    flow.editConclusion('Texto.');
    await flow.continueReview();
    expect(flow.patientStep).toBe(true);
    flow.typeName('Maria José Souza');
    flow.typeBirthDate('01051990');
    await recalculated(fakes);
    const running = flow.continueReview();
    await settle();
    fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
    fakes.validate
      .last()
      .resolve(
        validation(false, [
          issue('exam_date_iso_extracted', 'Informe a data do exame.'),
          issue('conclusion_override', 'Descreva o fígado.'),
        ]),
      );
    await running;
    expect(flow.patientStep).toBe(false);
    expect(focused.at(-1)).toBe('technical-conclusion');
    expect(flow.generalIssues.map((item) => item.message)).toEqual(['Informe a data do exame.']);
  });

  it('lists an issue on the identity of a patient it only names', async () => {
    const read = {
      patient_name_extracted: 'Maria José Souza',
      patient_birthdate_iso_extracted: '1990-05-01',
    };
    const { flow, fakes, focused } = await openFlow(documentSeed(MARIA, read));
    flow.editConclusion('Texto.');
    await recalculated(fakes);
    await continueWith(
      flow,
      fakes,
      validation(false, [issue('patient_cpf_extracted', 'Informe o CPF da paciente.')]),
    );
    expect(flow.generalIssues.map((item) => item.message)).toEqual(['Informe o CPF da paciente.']);
    expect(flow.patientStep).toBe(false);
    expect(focused).toEqual([]);
  });

  it('waits for a running reading before the check', async () => {
    const read = { patient_name_extracted: 'Maria', patient_birthdate_iso_extracted: '1990-05-01' };
    const { flow, fakes } = await openFlow(documentSeed(MARIA, read));
    flow.editConclusion('Texto.');
    await recalculated(fakes);
    void flow.appendMeasurements(schema);
    await settle();
    const checks = fakes.validate.calls.length;
    await flow.continueReview();
    expect(flow.notice).toBe(WAIT_FOR_READING_MESSAGE);
    expect(fakes.validate.calls).toHaveLength(checks);
    fakes.pickAdditional.last().resolve([stagedPdf('f1')]);
  });

  it('puts an ambiguous patient on the CPF input; other failures become the notice', async () => {
    const { flow, fakes, focused } = await openFlow(documentSeed());
    flow.editConclusion('Texto.');
    flow.typeName('Maria José Souza');
    flow.typeBirthDate('01051990');
    flow.typeCpf('52998224725');
    await recalculated(fakes);

    // Typed on the patient step, the identity is complete: "Avançar" goes straight to the service.
    let running = flow.continueReview();
    await settle();
    fakes.resolvePatient
      .last()
      .reject({ code: 'patient_identity_ambiguous', message: 'Há mais de uma paciente com estes dados.' });
    await running;
    expect(flow.snapshot?.localInputErrors.patient_cpf_extracted).toBe(
      'Há mais de uma paciente com estes dados.',
    );
    expect(focused.at(-1)).toBe('patient-cpf-extracted');
    expect(flow.notice).toBeNull();
    expect(flow.snapshot?.validating).toBe(false);

    flow.typeCpf('52998224725');
    running = flow.continueReview();
    await settle();
    fakes.resolvePatient.last().reject({ code: 'network_error', message: 'Sem rede.' });
    await running;
    expect(flow.notice).toBe('Sem rede.');
  });
});

describe('turning away from continuing ("Voltar" on the patient step)', () => {
  const READY = validation(true);
  const REFUSED = validation(false, [issue('conclusion_override', 'Descreva o fígado.')]);
  const FAILED = { code: 'network_error', message: 'Sem rede.' };
  it.each<[string, 'resolving' | 'checking', typeof READY | typeof FAILED]>([
    ['resolving the patient', 'resolving', READY],
    ['the service checking, ready', 'checking', READY],
    ['the service checking, refused with issues', 'checking', REFUSED],
    ['the service checking, failed', 'checking', FAILED],
  ])('while %s: the paper comes back and nothing more is sent', async (_name, moment, answer) => {
    const { flow, fakes, focused } = await openFlow(documentSeed());
    const clinic = profileWith().clinic;
    flow.applyClinics([clinic]);
    flow.chooseClinic(clinic.id);
    flow.editConclusion('Fígado de dimensões normais.');
    await flow.continueReview();
    flow.typeName('Maria José Souza');
    flow.typeBirthDate('01051990');
    await recalculated(fakes);
    const running = flow.continueReview();
    await settle();
    const resolved = () => fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    if (moment === 'checking') resolved();
    await settle();
    expect(flow.checking).toBe(true);
    const checks = fakes.validate.calls.length;
    flow.back();
    expect(flow.patientStep).toBe(false);
    const focusedBefore = focused.length;

    if (moment === 'resolving') resolved();
    else if ('ready' in answer) fakes.validate.last().resolve(answer);
    else fakes.validate.last().reject(answer);
    await running;
    // Nothing went out after "Voltar": no check after the patient's resolution, no emission.
    expect(fakes.validate.calls).toHaveLength(checks);
    expect(fakes.generate.calls).toHaveLength(0);
    expect([flow.stage, flow.generating, flow.checking, flow.patientStep]).toEqual([
      'review',
      false,
      false,
      false,
    ]);
    // The late answer is recorded, but neither moves the focus nor speaks.
    expect(flow.snapshot?.issues).toEqual(answer === REFUSED && moment === 'checking' ? REFUSED.issues : []);
    expect(focused).toHaveLength(focusedBefore);
    expect(flow.notice).toBeNull();
  });
});

describe('continuing a form review', () => {
  it('asks for the rectification kind before anything reaches the service', async () => {
    const { flow, fakes, focused } = await openFlow(rectificationSeed());
    const checks = fakes.validate.calls.length;
    await flow.continueReview();
    expect(focused).toEqual(['rectification-kind']);
    expect(fakes.validate.calls).toHaveLength(checks);
  });

  it('opens the final review and focuses its title when the service declares it ready', async () => {
    const { flow, focused } = await finalReview();
    expect(focused.at(-1)).toBe('final-review-title');
    await flow.returnToForm();
    expect(flow.stage).toBe('review');
    expect(focused.at(-1)).toBe('(activation)');
  });

  it('brings the first refused field onto the form; an issue the form cannot show stays among the notices', async () => {
    const { flow, fakes, focused } = await openFlow(rectificationSeed());
    flow.setRectificationKind('adendo');
    const refused = validation(false, [
      {
        ...issue('clinic_logo', 'Cadastre o endereço da clínica.'),
        target: { route: 'clinic', field_keys: [] },
      },
      issue('not_a_field_of_this_kind', 'Campo desconhecido.'),
      issue('hepatometria_e_mm', 'Informe a hepatometria esquerda.'),
    ]);
    expect(flow.displayedFields.has('hepatometria_e_mm')).toBe(false);
    await continueWith(flow, fakes, refused);
    expect(flow.stage).toBe('review');
    expect(focused.at(-1)).toBe('hepatometria_e_mm');
    expect(flow.revealedKeys).toContain('hepatometria_e_mm');
    expect(flow.displayedFields.has('hepatometria_e_mm')).toBe(true);
    expect(flow.generalIssues.map((item) => item.message)).toEqual([
      'Cadastre o endereço da clínica.',
      'Campo desconhecido.',
    ]);
  });

  it('says the results are still being updated instead of checking stale ones', async () => {
    const { flow, fakes } = await openFlow(rectificationSeed());
    flow.setRectificationKind('adendo');
    flow.editClinical('hepatometria_d_mm', 141);
    const checks = fakes.validate.calls.length;
    await flow.continueReview();
    expect(flow.notice).toBe(RESULTS_UPDATING_MESSAGE);
    expect(fakes.validate.calls).toHaveLength(checks);
  });

  it('shows a failed reference save as the notice', async () => {
    const { flow, onreference } = await openFlow(rectificationSeed());
    onreference.mockRejectedValueOnce({ code: 'network_error', message: 'Sem rede.' });
    await flow.editReference('biometry', 'hadlock');
    expect(onreference).toHaveBeenCalledWith('biometry', 'hadlock');
    expect(flow.notice).toBe('Sem rede.');
  });
});

describe('the clinical form', () => {
  it('keeps a field the physician emptied on the form until it is removed', async () => {
    // The rectified report's liver measurement is on the form only because it has a value.
    const { flow } = await openFlow(rectificationSeed());
    expect(flow.displayedFields.has('hepatometria_d_mm')).toBe(true);
    flow.editField('hepatometria_d_mm', null);
    expect(flow.snapshot?.extracted.hepatometria_d_mm).toBeUndefined();
    expect(flow.displayedFields.has('hepatometria_d_mm')).toBe(true);
    flow.editField('hepatometria_d_mm', 150);
    flow.editField('hepatometria_d_mm', null);
    expect(flow.displayedFields.has('hepatometria_d_mm')).toBe(true);
    flow.removeField('hepatometria_d_mm');
    expect(flow.displayedFields.has('hepatometria_d_mm')).toBe(false);
  });
});

describe('the emission', () => {
  it('issues a rectification with what it supersedes and none of a reading’s data', async () => {
    const { flow, fakes, onbalance } = await finalReview();
    await emitWith(flow, fakes, { issued: issuedReport(null) });
    const input = fakes.generate.last().args[0];
    expect(input).toMatchObject({
      supersedes_report_id: REPORT_ID,
      rectification: 'correcao',
      extracted_original: null,
      extraction_proof: null,
    });
    expect(flow.issued).not.toBeNull();
    expect(onbalance).toHaveBeenCalledExactlyOnceWith(null);
  });

  /** A failure as the host answers it: the service's refusals carry their status. */
  const failure = (code: string, status?: number, message = `recusa ${code}`, issues?: unknown) => ({
    code,
    message,
    ...(status === undefined ? {} : { status }),
    ...(issues === undefined ? {} : { issues }),
  });
  const readable = [issue('hepatometria_e_mm', 'Informe a hepatometria esquerda.')];

  type EmissionCase = [
    what: string,
    failure: unknown,
    notice: string | null,
    credits: string | null,
    kept: string | null,
    staysOpen: boolean,
    retryID: string | null,
  ];
  it.each<EmissionCase>([
    // what, failure, notice, credits notice, kept notice, final review stays open, the retry's emission id
    [
      'emission_conflict',
      failure('emission_conflict', 409),
      'recusa emission_conflict',
      null,
      null,
      false,
      'emission-2',
    ],
    [
      'missing_required_fields',
      failure('missing_required_fields', 422, 'Faltam dados.', readable),
      'Faltam dados.',
      null,
      null,
      false,
      null,
    ],
    [
      'missing_required_fields, unreadable',
      failure('missing_required_fields', 422, 'Faltam dados.', [{ x: 1 }]),
      UNREADABLE_REFUSAL_MESSAGE,
      null,
      null,
      false,
      null,
    ],
    ['bad_request', failure('bad_request', 400), 'recusa bad_request', null, null, false, null],
    [
      'the host’s refusal before sending',
      failure('bad_request', undefined, 'A tentativa de emissão está incompleta.'),
      'A tentativa de emissão está incompleta.',
      null,
      null,
      false,
      null,
    ],
    [
      'insufficient_credits',
      failure('insufficient_credits', 402, 'Saldo insuficiente para emitir.'),
      null,
      'Saldo insuficiente para emitir.',
      null,
      true,
      'emission-1',
    ],
    [
      'another refusal of the service',
      failure('invalid_extraction_proof', 422, 'Envie os arquivos novamente.'),
      'Envie os arquivos novamente.',
      null,
      null,
      true,
      'emission-1',
    ],
    [
      'report_issued_but_unavailable',
      failure('report_issued_but_unavailable', undefined, 'Baixe pelo Histórico.'),
      'Baixe pelo Histórico.',
      null,
      'Baixe pelo Histórico.',
      true,
      'emission-1',
    ],
    ...(
      [
        ['network_error', failure('network_error')],
        ['a 500 with the service’s own code', failure('internal_error', 500, 'Erro interno.')],
        ['a 503 with the service’s own code', failure('service_unavailable', 503, 'Volte mais tarde.')],
        ['a framework’s 500 body', failure('Internal Server Error', 500, 'Request processing failed')],
        ['a 408', failure('request_timeout', 408, 'Tempo esgotado.')],
        ['the host’s internal error', failure('internal_error', undefined, 'Não foi possível concluir.')],
        ['not a command error', new Error('boom')],
      ] as const
    ).map(([what, unknown]): EmissionCase => [
      what,
      unknown,
      UNCONFIRMED_EMISSION_MESSAGE,
      null,
      UNCONFIRMED_EMISSION_MESSAGE,
      true,
      'emission-1',
    ]),
  ])('%s', async (_, failure, notice, credits, kept, staysOpen, retryID) => {
    const { flow, fakes, onbalance, focused } = await finalReview();
    await emitWith(flow, fakes, { failure });
    expect(flow.notice).toBe(notice);
    expect(flow.creditsNotice).toBe(credits);
    expect(flow.keptNotice).toBe(kept);
    expect(flow.generating).toBe(false);
    expect(flow.stage).toBe(staysOpen ? 'final' : 'review');
    expect(onbalance).toHaveBeenCalledExactlyOnceWith(null);
    expect(fakes.generate.last().args[0].emission_id).toBe('emission-1');
    // What the physician typed is all still there.
    expect(flow.snapshot?.extracted).toMatchObject({ hepatometria_d_mm: 140 });

    if (retryID === null) {
      // The validation was voided: the same revision cannot be issued without a new check.
      await emitWith(flow, fakes, { issued: issuedReport() });
      expect(flow.notice).toBe(STALE_VALIDATION_MESSAGE);
      expect(fakes.generate.calls).toHaveLength(1);
      if (
        typeof failure === 'object' &&
        failure !== null &&
        'issues' in failure &&
        failure.issues === readable
      ) {
        expect(flow.issues).toEqual(readable);
        expect(focused.at(-1)).toBe('hepatometria_e_mm');
      }
      return;
    }
    if (!staysOpen) await continueWith(flow, fakes);
    await emitWith(flow, fakes, { issued: issuedReport() });
    expect(fakes.generate.calls).toHaveLength(2);
    expect(fakes.generate.last().args[0].emission_id).toBe(retryID);
  });

  it('keeps an issued-but-unavailable notice through later attempts until it is dismissed', async () => {
    const { flow, fakes } = await finalReview();
    await emitWith(flow, fakes, {
      failure: failure('report_issued_but_unavailable', undefined, 'Baixe pelo Histórico.'),
    });
    await emitWith(flow, fakes, { failure: failure('insufficient_credits', 402, 'Sem saldo.') });
    expect(flow.notice).toBe('Baixe pelo Histórico.');
    expect(flow.creditsNotice).toBe('Sem saldo.');

    await flow.returnToForm();
    flow.editClinical('hepatometria_d_mm', 150);
    await recalculated(fakes);
    const running = flow.continueReview();
    expect(flow.notice).toBe('Baixe pelo Histórico.');
    await settle();
    fakes.validate.last().resolve(validation(false));
    await running;

    flow.dismissNotice();
    expect(flow.notice).toBeNull();
    expect(flow.keptNotice).toBeNull();
    await continueWith(flow, fakes, validation(false));
    expect(flow.notice).toBeNull();
  });

  it.each([
    ['no answer', failure('network_error', undefined, 'Sem rede.'), UNCONFIRMED_EMISSION_MESSAGE],
    ['a gateway’s 504', failure('server_error', 504, 'Erro no servidor.'), UNCONFIRMED_EMISSION_MESSAGE],
    [
      'an issued report without its PDF',
      failure('report_issued_but_unavailable', undefined, 'Baixe pelo Histórico.'),
      'Baixe pelo Histórico.',
    ],
  ])(
    'after %s, every edit keeps the emission id, and a conflict under it issues nothing without a yes',
    async (_, unknown, kept) => {
      const { flow, fakes, onemission } = await finalReview();
      await emitWith(flow, fakes, { failure: unknown });
      expect(flow.keptNotice).toBe(kept);
      expect(onemission).toHaveBeenLastCalledWith('unknown');
      await flow.returnToForm();
      flow.editClinical('hepatometria_d_mm', 150);
      flow.editConclusion('Fígado aumentado.');
      flow.setRectificationKind('adendo');
      await recalculated(fakes);
      await continueWith(flow, fakes);
      expect(flow.notice).toBe(kept);
      const conflict = failure(
        'emission_conflict',
        409,
        'Esta tentativa de emissão já foi usada com outros dados.',
      );
      await emitWith(flow, fakes, { failure: conflict });
      // The edited review went out under the first id: the service refused it rather than issue and charge again.
      expect(fakes.generate.calls.map((call) => call.args[0].emission_id)).toEqual([
        'emission-1',
        'emission-1',
      ]);
      expect(fakes.generate.last().args[0]).toMatchObject({
        conclusion_override: 'Fígado aumentado.',
        extracted: { hepatometria_d_mm: 150 },
      });
      // That refusal proves the first attempt issued the report: said plainly, and kept.
      expect(flow.notice).toBe(ISSUED_EARLIER_MESSAGE);
      expect(flow.keptNotice).toBe(ISSUED_EARLIER_MESSAGE);
      expect(flow.stage).toBe('review');
      expect(onemission).toHaveBeenLastCalledWith('issuedEarlier');

      // Doing what a notice of the service would say (check again, "Gerar PDF") only asks.
      await continueWith(flow, fakes);
      const asked = flow.emit();
      await settle();
      expect(flow.askingToIssueAgain).toBe(true);
      flow.answerIssueAgain(false);
      await asked;
      expect(flow.askingToIssueAgain).toBe(false);
      expect(fakes.generate.calls).toHaveLength(2);
      expect(flow.notice).toBe(ISSUED_EARLIER_MESSAGE);

      // Only an explicit yes issues a new report, under a new id.
      const again = flow.emit();
      await settle();
      flow.answerIssueAgain(true);
      await settle();
      expect(fakes.generate.calls).toHaveLength(3);
      expect(fakes.generate.last().args[0].emission_id).not.toBe('emission-1');
      fakes.generate.last().resolve(issuedReport());
      await again;
      expect(flow.issued).not.toBeNull();
    },
  );

  it('tells a plain conflict without claiming an earlier report', async () => {
    const { flow, fakes } = await finalReview();
    await emitWith(flow, fakes, { failure: failure('insufficient_credits', 402, 'Sem saldo.') });
    await flow.returnToForm();
    flow.editConclusion('Fígado aumentado.');
    await continueWith(flow, fakes);
    await emitWith(flow, fakes, { failure: failure('emission_conflict', 409, 'Já usada.') });
    // A refusal with its reason says nothing was issued: the edit made a new id.
    expect(fakes.generate.calls.map((call) => call.args[0].emission_id)).toEqual([
      'emission-1',
      'emission-2',
    ]);
    expect(flow.notice).toBe('Já usada.');
    expect(flow.keptNotice).toBeNull();
  });

  it('asks nothing more when the review closes while the question is open', async () => {
    const lifetime = new Lifetime();
    const { flow, fakes } = await finalReview(lifetime);
    await emitWith(flow, fakes, { failure: failure('network_error') });
    await flow.returnToForm();
    flow.editConclusion('Fígado aumentado.');
    await continueWith(flow, fakes);
    await emitWith(flow, fakes, { failure: failure('emission_conflict', 409) });
    await continueWith(flow, fakes);
    const asked = flow.emit();
    await settle();
    expect(flow.askingToIssueAgain).toBe(true);
    lifetime.end();
    await asked;
    expect(flow.askingToIssueAgain).toBe(false);
    expect(fakes.generate.calls).toHaveLength(2);
  });

  it('sends nothing while dictating, and one request while one is running', async () => {
    const { flow, fakes } = await finalReview();
    flow.setDictating(true);
    await flow.emit();
    expect(fakes.generate.calls).toHaveLength(0);
    flow.setDictating(false);

    const first = flow.emit();
    await settle();
    await flow.emit();
    expect(fakes.generate.calls).toHaveLength(1);
    fakes.generate.last().resolve(issuedReport());
    await first;
  });
});
