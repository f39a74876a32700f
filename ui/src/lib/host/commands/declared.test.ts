// @vitest-environment node
import { describe, expect, it } from 'vitest';

// The script that writes this folder's declared.ts and the host's lists from the command
// declarations, loaded as the build runs it.
type Generator = {
  renderAll(text?: string): Promise<Record<string, string>>;
  readCheckedIn(path: string): string;
};
const root = new URL('../../../../../', import.meta.url);
const script = new URL('host/src/app/tools/declare_commands.mjs', root).href;
const declarationPath = new URL('host/src/app/commands.json', root);
const load = () => import(/* @vite-ignore */ script) as Promise<Generator>;

type AnswerField = { member: string; type: string; [narrowing: string]: unknown };
type Declaration = {
  records: Record<string, { header: string; fields: { member: string; type: string }[] }>;
  answers: {
    records: Record<string, { keys?: string; unknown_keys?: string; fields?: AnswerField[]; by?: string }>;
  };
  commands: {
    name: string;
    run: string;
    caller: string;
    arguments: Record<string, string>;
    answer?: string;
  }[];
};

const command = (d: Declaration, name: string) => d.commands.find((c) => c.name === name)!;
const answerFields = (d: Declaration, name: string) => d.answers.records[name]!.fields!;

async function declaration(): Promise<Declaration> {
  const { readFileSync } = await import('node:fs');
  return JSON.parse(readFileSync(declarationPath, 'utf8')) as Declaration;
}

describe('command declarations', () => {
  it('are what the checked-in files hold, on both sides', async () => {
    const generator = await load();
    const files = await generator.renderAll();
    expect(Object.keys(files)).toEqual(
      expect.arrayContaining(['host/src/app/command_names.hpp', 'ui/src/lib/host/commands/declared.ts']),
    );
    for (const [path, text] of Object.entries(files)) expect(generator.readCheckedIn(path), path).toBe(text);
  });

  it.each<[string, (d: Declaration) => void, string]>([
    ['a name twice', (d) => d.commands.push({ ...d.commands[0]! }), 'declared twice'],
    ['a name not in snake case', (d) => (d.commands[0]!.name = 'bootstrapSession'), 'snake_case'],
    ['an unknown way to run', (d) => (d.commands[0]!.run = 'later'), 'run is one of'],
    ['an unknown caller', (d) => (d.commands[0]!.caller = 'anyone'), 'caller is one of'],
    ['an unknown argument type', (d) => (d.commands[0]!.arguments = { id: 'uuid4' }), 'unknown type'],
    [
      'a record no command reads',
      (d) => (d.records['Unread'] = { header: 'account/account_records.hpp', fields: [] }),
      'no command reads it',
    ],
    [
      'a record field of a type no record holds',
      (d) => d.records['PatientInput']!.fields.push({ member: 'events', type: 'channel' }),
      'has the type',
    ],
    [
      'a record field twice',
      (d) => d.records['PatientInput']!.fields.push({ member: 'cpf', type: 'string' }),
      'declared twice',
    ],
    [
      'absent fields left out of a record the service never receives',
      (d) => Object.assign(d.records['ReferencePreferencesInput']!, { absent: 'left_out' }),
      'ReferencePreferencesInput: absent fields are left out of a body only',
    ],
    [
      'absent fields sent in a way no body writes',
      (d) => Object.assign(d.records['WhatsAppCodeInput']!, { absent: 'omitted' }),
      'WhatsAppCodeInput: absent is "left_out" or not given',
    ],
    [
      'a record in an undeclared header',
      (d) => (d.records['PatientInput']!.header = 'x/y.hpp'),
      'not declared',
    ],
    ['a page command with no answer', (d) => delete command(d, 'get_me').answer, 'declares its answer'],
    ['an answer of an unknown type', (d) => (command(d, 'get_me').answer = 'Profile'), 'unknown type'],
    ['an answer type out of form', (d) => (command(d, 'get_me').answer = 'MeProfile??'), 'is not a type'],
    [
      'an answer record no answer holds',
      (d) => (d.answers.records['Unheld'] = { keys: 'snake_case', unknown_keys: 'kept', fields: [] }),
      "no command's answer holds it",
    ],
    [
      'a record used before it is declared',
      (d) => answerFields(d, 'SignedInUser').push({ member: 'clinic', type: 'ClinicRecord' }),
      'before it is declared',
    ],
    ['an unknown key case', (d) => (d.answers.records['MeUser']!.keys = 'kebab-case'), 'keys is snake_case'],
    [
      'an unknown rule for other keys',
      (d) => (d.answers.records['MeUser']!.unknown_keys = 'ignored'),
      'unknown_keys is one of',
    ],
    [
      'two fields under one key',
      (d) => answerFields(d, 'SignedInUser').push({ member: 'crm_uf', type: 'text' }),
      'declared twice',
    ],
    [
      'a bound on a text',
      (d) => answerFields(d, 'MeUser').push({ member: 'nickname', type: 'text', min: 1 }),
      'min narrows only',
    ],
    [
      'a prefix on an integer',
      (d) => answerFields(d, 'MeUser').push({ member: 'age', type: 'integer', prefix: 'x' }),
      'prefix narrows only',
    ],
    [
      'a default on an optional field',
      (d) =>
        answerFields(d, 'MeUser').push({ member: 'nickname', type: 'text', optional: true, default: '' }),
      'not both',
    ],
    [
      'a field word misspelt',
      (d) => answerFields(d, 'MeUser').push({ member: 'nickname', type: 'text', optinal: true }),
      'is not a word of a field',
    ],
    [
      'a union told apart by one of its fields',
      (d) => (d.answers.records['StagedFileView']!.by = 'id'),
      'by names a key no field has',
    ],
  ])('refuse %s', async (_label, spoil, message) => {
    const generator = await load();
    const spoilt = await declaration();
    spoil(spoilt);
    await expect(generator.renderAll(JSON.stringify(spoilt))).rejects.toThrow(message);
  });
});
