import { describe, expect, it } from 'vitest';
import { DEFAULT_LAYOUT, parseLayoutPreferences } from './layout';
import { appendTranscript, classifyEditorLine, findConclusionSection } from './lines';

describe('classifyEditorLine', () => {
  it.each([
    ['', 'space'],
    ['   \t', 'space'],
    ['- fígado homogêneo', 'list'],
    ['• vesícula sem cálculos', 'list'],
    ['12. Rim direito tópico', 'list'],
    ['  3. Baço normal', 'list'],
    ['3.Baço normal', 'paragraph'],
    ['-sem espaço', 'paragraph'],
    ['DBP: 45 mm', 'measurement'],
    ['Peso fetal estimado: 1.200 g (p50)', 'measurement'],
    ['- Colo: 32 mm', 'list'],
    ['CONCLUSÃO:', 'heading'],
    ['Impressão diagnóstica:', 'heading'],
    ['Um dois três quatro cinco seis:', 'heading'],
    ['Um dois três quatro cinco seis sete:', 'paragraph'],
    ['ULTRASSONOGRAFIA OBSTÉTRICA', 'heading'],
    ['  ABDOME TOTAL  ', 'heading'],
    ['1234 5678', 'paragraph'],
    ['A'.repeat(100), 'heading'],
    ['A'.repeat(120), 'paragraph'],
    [`${'Á'.repeat(100)}:`, 'paragraph'],
    ['Gestação única, tópica, com feto vivo.', 'paragraph'],
  ] as const)('%j is %s', (line, kind) => {
    expect(classifyEditorLine(line)).toBe(kind);
  });
});

describe('findConclusionSection', () => {
  it.each([
    ['CONCLUSÃO:\nGestação tópica.', 0],
    ['Útero normal.\nIMPRESSÃO DIAGNÓSTICA:\nSem alterações.', 14],
    ['Texto\nconclusão:\nx', 6],
    ['Texto\nImpressão Diagnóstica:', 6],
    ['IMPRESSÃO DIAGNÓSTICA: sem alterações\nCONCLUSÃO:', 38],
    ['CONCLUSÃO\nsem dois-pontos', null],
    ['CONCLUSÃO: normal', null],
    ['CONCLUSÕES:', null],
    ['', null],
  ] as const)('in %j at %s', (body, offset) => {
    expect(findConclusionSection(body)).toBe(offset);
  });

  it('counts UTF-16 code units, as the caret does', () => {
    const body = '🩺 Exame\nCONCLUSÃO:';
    expect(findConclusionSection(body)).toBe(body.indexOf('CONCLUSÃO'));
  });
});

describe('appendTranscript', () => {
  it.each([
    ['Útero normal', 'sem líquido livre', 'Útero normal sem líquido livre'],
    ['Útero normal.\n', 'Ovários normais.', 'Útero normal.\nOvários normais.'],
    ['Útero normal. ', 'Ovários', 'Útero normal. Ovários'],
    ['', 'Ovários', 'Ovários'],
    ['Útero normal', '', 'Útero normal'],
  ] as const)('%j + %j', (base, addition, expected) => {
    expect(appendTranscript(base, addition)).toBe(expected);
  });
});

describe('parseLayoutPreferences', () => {
  const guide = (layout: unknown, version: unknown = 1) =>
    JSON.stringify({ training_version: version, layout, tone: 'x' });
  const custom = {
    heading_alignment: 'center',
    heading_underline: true,
    body_alignment: 'justify',
    paragraph_spacing: 'compact',
    heading_color: 'black',
  } as const;

  it('reads a version-1 layout and ignores other keys', () => {
    expect(parseLayoutPreferences(guide({ ...custom, extra: 1 }))).toEqual(custom);
  });

  it.each([
    ['no guide', null],
    ['a text that is not JSON', 'Use títulos centralizados.'],
    ['JSON that is not an object', '[1]'],
    ['version 2', guide(custom, 2)],
    ['version "1"', guide(custom, '1')],
    ['no layout', JSON.stringify({ training_version: 1 })],
    ['an unknown alignment', guide({ ...custom, heading_alignment: 'right' })],
    ['underline as a text', guide({ ...custom, heading_underline: 'true' })],
    ['a missing key', guide({ ...custom, heading_color: undefined })],
  ])('gives the defaults for %s', (_, styleGuide) => {
    expect(parseLayoutPreferences(styleGuide)).toEqual(DEFAULT_LAYOUT);
  });
});
