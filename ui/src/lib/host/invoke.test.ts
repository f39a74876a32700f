import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, Rejection, type FakeShell } from '../../test/fakeShell';
import { clinicRecord } from '../../test/profiles';
import { without } from '../../test/recordCases';
import { commandErrorMessage, isCommandError } from './errors';
import { invokeCommand, invokeParsed } from './invoke';
import { readMissingFieldIssues } from './missingFields';
import { ClinicRecord } from './records/profile';
import { hasNativeHost } from './shell';
import { lastCallNumber, setUnauthorizedHandler } from './unauthorized';

const NATIVE_ERROR = { code: 'native_error', message: 'O aplicativo não conseguiu concluir esta ação.' };
const INVALID_REPLY = {
  code: 'invalid_server_response',
  message: 'O servidor devolveu uma resposta incompatível com esta versão do aplicativo.',
};
const ISSUE = {
  severity: 'error',
  field: 'bcf',
  message: 'Informe o BCF.',
  source_id: 'rule.bcf',
  obligation_level: 'required',
  applicability: 'always',
  policy: 'block',
  target: { route: 'review', field_keys: ['bcf'] },
};

describe('outside the desktop shell', () => {
  it('refuses every command without calling anything', async () => {
    expect(hasNativeHost()).toBe(false);
    await expect(invokeCommand('get_me')).rejects.toEqual({
      code: 'native_host_unavailable',
      message: 'Abra esta interface pelo aplicativo Quillora Desktop.',
    });
  });
});

describe('invokeCommand', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('sends the arguments and resolves with the result unchanged', async () => {
    const reply = { anything: [1, 2], nested: { kept: true } };
    shell.answer('get_me', () => reply);
    await expect(invokeCommand('get_me')).resolves.toBe(reply);
    // Arguments the declared types refuse still reach the host as they were given.
    await invokeCommand('get_me', { id: 'x' } as never);
    expect(shell.calls.map((call) => call.args)).toEqual([{}, { id: 'x' }]);
  });

  it('passes a host error through as the very same object, status and issues kept', async () => {
    const hostError = {
      code: 'emission_conflict',
      message: 'Emissão em andamento.',
      status: 409,
      issues: [ISSUE],
    };
    shell.answer('generate_report', () => new Rejection(hostError));
    const failure = await invokeCommand('generate_report', { input: {} } as never).catch((e: unknown) => e);
    expect(failure).toBe(hostError);
  });

  it.each([
    ['a shell text for an unknown command', 'Command get_mee not found'],
    ['a shell text for bad arguments', 'invalid args `id` for command `open_report_pdf`: missing'],
    ['an exception', new TypeError('boom')],
    ['an object without text code', { code: 42, message: 'x' }],
    ['null', null],
  ])('maps %s to native_error', async (_label, thrown) => {
    shell.answer('open_report_pdf', () => new Rejection(thrown));
    await expect(invokeCommand('open_report_pdf', {} as never)).rejects.toEqual(NATIVE_ERROR);
  });

  it('maps a synchronous throw of the shell to native_error', async () => {
    shell.invoke = () => {
      throw new Error('bridge gone');
    };
    await expect(invokeCommand('get_me')).rejects.toEqual(NATIVE_ERROR);
  });
});

describe('unauthorized handler', () => {
  let shell: FakeShell;
  const refused = { code: 'unauthorized', message: 'Entre novamente para continuar.' };
  beforeEach(() => {
    shell = installFakeShell();
    shell.answer('get_me', () => new Rejection(refused));
  });
  afterEach(() => shell.uninstall());

  it('fires once per failing call, before the caller sees the same error', async () => {
    const order: string[] = [];
    const handler = vi.fn(() => order.push('handler'));
    const unregister = setUnauthorizedHandler(handler);
    const failure = await invokeCommand('get_me').catch((e: unknown) => {
      order.push('caller');
      return e;
    });
    expect(failure).toBe(refused);
    expect(handler).toHaveBeenCalledExactlyOnceWith(refused, lastCallNumber());
    expect(order).toEqual(['handler', 'caller']);
    unregister();
  });

  it('is not called for other host errors nor shell failures', async () => {
    const handler = vi.fn();
    const unregister = setUnauthorizedHandler(handler);
    shell.answer('get_me', () => new Rejection({ code: 'network_error', message: 'Sem conexão.' }));
    await invokeCommand('get_me').catch(() => undefined);
    shell.answer('get_me', () => new Rejection('unauthorized'));
    await invokeCommand('get_me').catch(() => undefined);
    expect(handler).not.toHaveBeenCalled();
    unregister();
  });

  it('keeps only the newest handler, and a stale unregister leaves it in place', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const unregisterFirst = setUnauthorizedHandler(first);
    const unregisterSecond = setUnauthorizedHandler(second);
    unregisterFirst();
    await invokeCommand('get_me').catch(() => undefined);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    unregisterSecond();
    await invokeCommand('get_me').catch(() => undefined);
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('still rejects the caller with the host error when the handler throws', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const unregister = setUnauthorizedHandler(() => {
      throw new Error('handler fault');
    });
    await expect(invokeCommand('get_me')).rejects.toBe(refused);
    expect(logged).toHaveBeenCalled();
    unregister();
    logged.mockRestore();
  });
});

describe('invokeParsed', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  // Without the keys the record fills in.
  const clinic = without(clinicRecord({ phone: '1133334444' }), 'id', 'label', 'is_active');

  it('resolves with the checked value after defaults', async () => {
    shell.answer('create_clinic', () => clinic);
    await expect(invokeParsed(ClinicRecord, 'create_clinic')).resolves.toEqual({
      ...clinic,
      id: '',
      label: '',
      is_active: true,
    });
  });

  it('turns a reply that breaks the record into invalid_server_response', async () => {
    shell.answer('create_clinic', () => ({ ...clinic, report_retention_years: 101 }));
    await expect(invokeParsed(ClinicRecord, 'create_clinic')).rejects.toEqual(INVALID_REPLY);
  });

  it('passes failures of the call through unchanged', async () => {
    const hostError = { code: 'server_error', message: 'Falha no servidor.', status: 500 };
    shell.answer('create_clinic', () => new Rejection(hostError));
    await expect(invokeParsed(ClinicRecord, 'create_clinic')).rejects.toBe(hostError);
  });
});

describe('failure helpers', () => {
  it.each([
    [{ code: 'x', message: 'Mensagem do host.' }, true, 'Mensagem do host.'],
    [{ code: 'x', message: 'Com status.', status: 400, issues: [] }, true, 'Com status.'],
    [new Error('sem código'), false, 'Não foi possível concluir esta ação.'],
    [{ message: 'sem código' }, false, 'Não foi possível concluir esta ação.'],
    [{ code: 'x', message: 3 }, false, 'Não foi possível concluir esta ação.'],
    ['texto', false, 'Não foi possível concluir esta ação.'],
    [null, false, 'Não foi possível concluir esta ação.'],
  ])('%j: command error %s, shown as %j', (failure, isError, shown) => {
    expect(isCommandError(failure)).toBe(isError);
    expect(commandErrorMessage(failure)).toBe(shown);
  });

  it('reads the issues of missing_required_fields only when they are well formed', () => {
    const failure = (code: string, issues: unknown) => ({
      code,
      message: 'Faltam campos.',
      status: 422,
      issues,
    });
    expect(readMissingFieldIssues(failure('missing_required_fields', [ISSUE]))).toEqual([ISSUE]);
    expect(readMissingFieldIssues(failure('missing_required_fields', []))).toEqual([]);
    expect(
      readMissingFieldIssues(failure('missing_required_fields', [{ ...ISSUE, severity: 'fatal' }])),
    ).toBeNull();
    expect(readMissingFieldIssues(failure('missing_required_fields', undefined))).toBeNull();
    expect(readMissingFieldIssues(failure('emission_conflict', [ISSUE]))).toBeNull();
    expect(readMissingFieldIssues(new Error('x'))).toBeNull();
  });
});
