import { describe, expect, it } from 'vitest';
import { missingForSetup, missingSentence, type SetupForm } from './setupMissing';
import type { SignatureStroke } from './signature';

const signature: SignatureStroke[] = [
  [
    { x: 40, y: 120 },
    { x: 200, y: 80 },
    { x: 380, y: 150 },
  ],
];
// Two points a pixel apart: drawn, but a dot rather than a signature.
const dot: SignatureStroke[] = [
  [
    { x: 40, y: 120 },
    { x: 41, y: 120 },
  ],
];
const complete: SetupForm = { fullName: 'Ana Beatriz Souza', crm: '123456', crmUf: 'PR', strokes: signature };

describe('what the profile set-up still lacks', () => {
  it.each<[string, Partial<SetupForm>, string]>([
    ['nothing', {}, ''],
    ['a one-word name', { fullName: 'Ana' }, 'Para continuar, falta o nome completo (nome e sobrenome).'],
    [
      'a name of two short words',
      { fullName: 'A B' },
      'Para continuar, falta o nome completo (nome e sobrenome).',
    ],
    ['no state', { crmUf: '' }, 'Para continuar, falta o estado do CRM.'],
    ['a CRM with a letter', { crm: '12a' }, 'Para continuar, falta o número do CRM.'],
    ['no signature', { strokes: [] }, 'Para continuar, falta a assinatura.'],
    [
      'a signature shorter than the minimum',
      { strokes: dot },
      'Para continuar, falta uma assinatura mais longa: a desenhada é curta demais.',
    ],
    [
      'everything',
      { fullName: '', crm: '', crmUf: '', strokes: [] },
      'Para continuar, falta o nome completo (nome e sobrenome), o número do CRM, o estado do CRM e a assinatura.',
    ],
  ])('%s', (_case, change, sentence) => {
    expect(missingSentence(missingForSetup({ ...complete, ...change }))).toBe(sentence);
  });
});
