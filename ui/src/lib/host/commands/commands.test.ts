import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import { commandErrorMessage, isCommandError } from '../errors';
import { invokeDeclared } from '../invoke';
import declarationText from '../../../../../host/src/app/commands.json?raw';
import { PAGE_COMMANDS, type PageCommand, type PageCommandArguments } from './declared';
import * as wrappersModule from './index';

// The wrappers' names each row's call reaches, so that a wrapper without a row is found.
const reached = new Set<string>();
const host = new Proxy(wrappersModule, {
  get(target, key, receiver) {
    if (typeof key === 'string') reached.add(key);
    return Reflect.get(target, key, receiver) as unknown;
  },
});

const ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
const OTHER = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';
const drawing = { strokes: [[{ x: 1, y: 2 }]] };
const context = { report_kind: 'obstetrico1_tri', patient_id: ID };
const extracted = { crl: 55.1 };

type Row = {
  [C in PageCommand]: [
    command: C,
    call: () => Promise<unknown>,
    args: PageCommandArguments[C],
    checked: boolean | string,
  ];
}[PageCommand];

// The dictation and the session's notices go to the shell's invoke directly, with a channel;
// their own tests stand beside them.
const DIRECT: readonly PageCommand[] = ['watch_session_notices', 'start_dictation', 'stop_dictation'];
const DIRECT_WRAPPERS = ['watchSessionNotices', 'startDictation', 'stopDictation'];

// Every wrapper, which maps its own arguments: the command it calls, the
// arguments exactly as the host reads them (typed by the command's
// declaration), and whether its reply is checked (true, or the code of its
// refusal when that is not "invalid_server_response") or handed on raw. A
// command a screen calls through `invokeDeclared` needs no row: the declared
// calls below cover it.
const wrappers: Row[] = [
  ['bootstrap_session', () => host.bootstrapSession(), {}, true],
  ['logout', () => host.logout(), {}, false],
  ['get_me', () => host.getMe(), {}, true],
  ['get_report_schema', () => host.getReportSchema(), {}, true],
  [
    'request_sms_code',
    () => host.requestSmsCode({ purpose: 'login', phoneE164: '+5511999990000' }),
    { input: { purpose: 'login', phoneE164: '+5511999990000' } },
    true,
  ],
  [
    'request_whatsapp_code',
    () => host.requestWhatsappCode({ purpose: 'login', phoneE164: '+5511999990000' }),
    { input: { purpose: 'login', phoneE164: '+5511999990000' } },
    true,
  ],
  [
    'verify_whatsapp_code',
    () => host.verifyWhatsappCode({ challengeId: ID, code: '123456' }),
    { input: { challengeId: ID, code: '123456' } },
    true,
  ],
  ['delete_account', () => host.deleteAccount(), {}, false],
  ['get_doctor_signature', () => host.getDoctorSignature(), {}, true],
  [
    'save_doctor_signature',
    () => host.saveDoctorSignature({ full_name: 'Ana Souza', crm: '123', crm_uf: 'SP', drawing }),
    { input: { full_name: 'Ana Souza', crm: '123', crm_uf: 'SP', drawing } },
    true,
  ],
  [
    'update_profile',
    () => host.updateProfile({ fullName: 'Ana Souza', crm: '123' }),
    { input: { fullName: 'Ana Souza', crm: '123', crmUf: null, rqe: null, specialty: null } },
    true,
  ],
  [
    'update_reference_preferences',
    () => host.updateReferencePreferences({ crl: 'robinson1975' }),
    { input: { preferences: { crl: 'robinson1975' } } },
    true,
  ],
  ['search_patients', () => host.searchPatients('mar'), { query: 'mar' }, true],
  [
    'create_patient',
    () => host.createPatient({ fullName: 'Maria', birthdateIso: '1990-01-02' }),
    { input: { fullName: 'Maria', birthdateIso: '1990-01-02', cpf: null } },
    true,
  ],
  [
    'update_patient',
    () => host.updatePatient(ID, { fullName: 'Maria', birthdateIso: '1990-01-02', cpf: '52998224725' }),
    { id: ID, input: { fullName: 'Maria', birthdateIso: '1990-01-02', cpf: '52998224725' } },
    true,
  ],
  [
    'resolve_review_patient',
    () =>
      host.resolveReviewPatient({
        patientId: ID,
        fullName: 'Maria',
        birthdateIso: '1990-01-02',
        reportKind: 'obstetrico1_tri',
        extractionProof: 'p',
      }),
    {
      input: {
        patientId: ID,
        fullName: 'Maria',
        cpf: null,
        birthdateIso: '1990-01-02',
        reportKind: 'obstetrico1_tri',
        extractedOriginal: null,
        extractionProof: 'p',
      },
    },
    true,
  ],
  ['list_clinics', () => host.listClinics(), {}, true],
  ['create_clinic', () => host.createClinic(), {}, true],
  [
    'update_clinic_by_id',
    () => host.updateClinicById(ID, { name: 'Aurora', reportRetentionYears: 25 }),
    {
      id: ID,
      input: {
        label: null,
        name: 'Aurora',
        address: null,
        phone: null,
        whatsapp: null,
        email: null,
        website: null,
        cnpj: null,
        reportRetentionYears: 25,
      },
    },
    true,
  ],
  ['archive_clinic', () => host.archiveClinic(ID), { id: ID }, true],
  ['activate_clinic', () => host.activateClinic(ID), { id: ID }, true],
  ['pick_clinic_logo', () => host.pickClinicLogo(), {}, true],
  ['upload_clinic_logo', () => host.uploadClinicLogo(ID), { id: ID }, true],
  ['get_clinic_logo', () => host.getClinicLogo(ID), { clinicId: ID }, true],
  ['delete_clinic_logo', () => host.deleteClinicLogo(), {}, true],
  ['pick_worksheet_files', () => host.pickWorksheetFiles(), { current: [] }, true],
  ['discard_worksheet_file', () => host.discardWorksheetFile(ID), { id: ID }, false],
  [
    'process_worksheet',
    () => host.processWorksheet([ID, OTHER], context),
    { ids: [ID, OTHER], context },
    true,
  ],
  [
    'builder_conclusion',
    () => host.builderConclusion('obstetrico1_tri', 'Texto.'),
    { input: { report_kind: 'obstetrico1_tri', body: 'Texto.', style_guide: null } },
    true,
  ],
  [
    'builder_measurements',
    () => host.builderMeasurements('obstetrico1_tri', extracted, 'Guia.'),
    { input: { report_kind: 'obstetrico1_tri', extracted, style_guide: 'Guia.' } },
    true,
  ],
  [
    'recalculate_report',
    () => host.recalculateReport(context, extracted),
    { input: { context, extracted } },
    true,
  ],
  [
    'validate_report',
    () => host.validateReport(context, extracted, null, OTHER),
    {
      input: { context, extracted, conclusion_override: null, supersedes_report_id: OTHER, clinic_id: null },
    },
    true,
  ],
  [
    'generate_report',
    () =>
      host.generateReport({
        emission_id: ID,
        context,
        extracted,
        extracted_original: null,
        extraction_proof: null,
        conclusion_override: null,
        supersedes_report_id: null,
        rectification: null,
        clinic_id: null,
      }),
    {
      input: {
        emission_id: ID,
        context,
        extracted,
        extracted_original: null,
        extraction_proof: null,
        conclusion_override: null,
        supersedes_report_id: null,
        rectification: null,
        clinic_id: null,
      },
    },
    'report_issued_but_unavailable',
  ],
  ['open_report_pdf', () => host.openReportPdf(ID), { id: ID }, true],
  ['save_report_pdf', () => host.saveReportPdf(ID), { handle: ID }, false],
  ['discard_report_pdf', () => host.discardReportPdf(ID), { handle: ID }, false],
  ['keep_page_copy', () => host.keepPageCopy('{"route":"home"}'), { copy: '{"route":"home"}' }, false],
  ['page_copy', () => host.readPageCopy(), {}, true],
  ['get_report_history', () => host.getReportHistory(), {}, true],
  ['get_report_revision', () => host.getReportRevision(ID), { id: ID }, true],
  ['get_training', () => host.getTraining('obstetrico1_tri'), { reportKind: 'obstetrico1_tri' }, true],
  [
    'upload_training',
    () => host.uploadTraining([ID], 'obstetrico1_tri'),
    { ids: [ID], reportKind: 'obstetrico1_tri' },
    true,
  ],
  ['training_file', () => host.trainingFile(ID), { id: ID }, true],
  ['retry_training', () => host.retryTraining(ID), { id: ID }, false],
];

describe('command wrappers', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('have a row each, calling its command once', async () => {
    expect(new Set(wrappers.map(([command]) => command)).size).toBe(wrappers.length);
    for (const [command, call] of wrappers) {
      shell.answer(command, () => ({}));
      await call().catch(() => undefined);
    }
    const exported = Object.entries(wrappersModule)
      .filter(([name, value]) => typeof value === 'function' && !DIRECT_WRAPPERS.includes(name))
      .map(([name]) => name);
    expect(exported.filter((name) => !reached.has(name))).toEqual([]);
  });

  // An empty object satisfies none of the records, so a checked wrapper must refuse it.
  it.each(wrappers)('%s sends its arguments exactly', async (command, call, args, checked) => {
    const reply = {};
    shell.answer(command, () => reply);
    const outcome = await call().then(
      (value) => ({ value }),
      (failure: unknown) => ({ failure }),
    );
    expect(shell.calls).toEqual([{ command, args }]);
    const refusal = checked === true ? 'invalid_server_response' : checked;
    if (refusal) expect(outcome).toEqual({ failure: expect.objectContaining({ code: refusal }) });
    else expect(outcome).toEqual({ value: reply });
  });

  it('resolves update_reference_preferences with the map alone', async () => {
    shell.answer('update_reference_preferences', () => ({ preferences: { crl: 'robinson1975' } }));
    await expect(host.updateReferencePreferences({ crl: 'robinson1975' })).resolves.toEqual({
      crl: 'robinson1975',
    });
  });

  it('answers null from the pickers when a dialog was cancelled', async () => {
    shell.answer('pick_clinic_logo', () => null);
    shell.answer('get_doctor_signature', () => null);
    await expect(host.pickClinicLogo()).resolves.toBeNull();
    await expect(host.getDoctorSignature()).resolves.toBeNull();
  });

  it('refuses a malformed validate_report input before sending anything', async () => {
    shell.answer('validate_report', () => ({ ready: true, issues: [] }));
    const failure = await host
      .validateReport(context, extracted, null, 'not-a-uuid')
      .catch((e: unknown) => e);
    expect(shell.calls).toEqual([]);
    expect(isCommandError(failure)).toBe(false);
    expect(commandErrorMessage(failure)).toBe('Não foi possível concluir esta ação.');
    await expect(host.validateReport(context, extracted, 'Texto.', null, ID)).resolves.toEqual({
      ready: true,
      issues: [],
    });
  });

  it('answers a generation result it cannot read as issued but unavailable, never as something to try again', async () => {
    const input = {
      emission_id: ID,
      context,
      extracted,
      extracted_original: null,
      extraction_proof: null,
      conclusion_override: null,
      supersedes_report_id: null,
      rectification: null,
      clinic_id: null,
    };
    const issued = {
      handle: ID,
      url: `quillora-pdf://localhost/${ID}`,
      reportId: OTHER,
      fileName: `laudo-${OTHER}.pdf`,
      chargedCents: 1490,
      balanceCents: 8510,
    };
    const unreadable = [
      { ...issued, reportId: '9b2f6c1e-1a2b-0c3d-8e4f-a1b2c3d4e5f6' },
      { ...issued, balanceCents: 2 ** 53 },
      { ...issued, pages: 1 },
    ];
    for (const result of unreadable) {
      shell.answer('generate_report', () => result);
      await expect(host.generateReport(input)).rejects.toEqual({
        code: 'report_issued_but_unavailable',
        message:
          'O laudo foi emitido e pode ter sido cobrado, mas o PDF não pôde ser aberto. Não gere novamente: recupere a cópia no Histórico.',
      });
    }
    shell.answer('generate_report', () => issued);
    await expect(host.generateReport(input)).resolves.toEqual(issued);
  });

  it('copies the id lists so a later change by the caller is not sent', async () => {
    shell.answer('pick_worksheet_files', () => []);
    const current = [ID];
    await host.pickWorksheetFiles(current);
    current.push(OTHER);
    expect(shell.calls[0]?.args).toEqual({ current: [ID] });
  });
});

// What the declaration says of a command the page calls: its arguments' types and whether its
// answer is checked.
type DeclaredCommand = { name: string; caller: string; arguments: Record<string, string>; answer?: string };
type Declaration = {
  records: Record<string, { page_keys: string; fields: { member: string; type: string }[] }>;
  commands: DeclaredCommand[];
};

function readDeclaration(): Declaration {
  return JSON.parse(declarationText) as Declaration;
}

const SAMPLES: Record<string, unknown> = {
  string: 'Maria',
  bool: true,
  int32: 25,
  uuid: ID,
  record_uuid: ID,
  uuid_list: [ID, OTHER],
  string_map: { crl: 'robinson1975' },
  json: { report_kind: 'obstetrico1_tri' },
};

// A value of a declared type, a record's keyed in the record's own case.
function sample(type: string, records: Declaration['records']): unknown {
  if (type.endsWith('?')) return null;
  const record = records[type];
  if (record === undefined) return SAMPLES[type];
  const key = (member: string) =>
    record.page_keys === 'camelCase'
      ? member.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase())
      : member;
  return Object.fromEntries(record.fields.map((f) => [key(f.member), sample(f.type, records)]));
}

describe('each command the page calls, through its declaration', () => {
  const declaration = readDeclaration();
  const page = declaration.commands.filter(
    (c) => c.caller === 'page' && !DIRECT.includes(c.name as PageCommand),
  );
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('covers every command the page calls', () => {
    const covered = new Set([...page.map((c) => c.name), ...DIRECT]);
    expect(PAGE_COMMANDS.filter((command) => !covered.has(command))).toEqual([]);
  });

  // An empty object satisfies none of the answer records, so a checked answer must be refused.
  it.each(page.map((c) => [c.name, c] as const))(
    '%s sends its declared arguments',
    async (_name, command) => {
      const args = Object.fromEntries(
        Object.entries(command.arguments).map(([key, type]) => [key, sample(type, declaration.records)]),
      );
      const reply = {};
      shell.answer(command.name, () => reply);
      const call = invokeDeclared as (command: string, args: unknown) => Promise<unknown>;
      const outcome = await call(command.name, args).then(
        (value) => ({ value }),
        (failure: unknown) => ({ failure }),
      );
      expect(shell.calls).toEqual([{ command: command.name, args }]);
      if (command.answer === 'unchecked') expect(outcome).toEqual({ value: reply });
      else expect(outcome).toEqual({ failure: expect.objectContaining({ code: 'invalid_server_response' }) });
    },
  );
});

describe('outside the shell', () => {
  it('bootstrap answers signed out without a call; other wrappers fail', async () => {
    await expect(host.bootstrapSession()).resolves.toEqual({ status: 'loggedOut' });
    await expect(host.getMe()).rejects.toMatchObject({ code: 'native_host_unavailable' });
    await expect(host.logout()).rejects.toMatchObject({ code: 'native_host_unavailable' });
  });
});
