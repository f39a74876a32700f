import { formatIsoDateBr } from '$lib/format/isoDate';
import { formatNumberBr } from '$lib/format/number';
import {
  formatMeasure,
  numberAt,
  objectAt,
  objectPath,
  objectsAt,
  textAt,
  textsAt,
  type FmfObject,
} from './read';

export interface SummaryRow {
  label: string;
  value: string;
}

export interface SummarySection {
  title: string;
  rows: SummaryRow[];
  notes: string[];
  warnings: string[];
}

/** One section being filled: absent values are skipped, a note or warning is kept once. */
class SectionBuilder {
  readonly rows: SummaryRow[] = [];
  readonly notes: string[] = [];
  readonly warnings: string[] = [];

  constructor(readonly title: string) {}

  row(label: string | undefined, value: string | undefined): this {
    if (label !== undefined && value !== undefined) this.rows.push({ label, value });
    return this;
  }

  note(...texts: Array<string | undefined>): this {
    for (const text of texts) if (text !== undefined && !this.notes.includes(text)) this.notes.push(text);
    return this;
  }

  warning(...texts: Array<string | undefined>): this {
    for (const text of texts)
      if (text !== undefined && !this.warnings.includes(text)) this.warnings.push(text);
    return this;
  }

  build(): SummarySection | null {
    if (this.rows.length + this.notes.length + this.warnings.length === 0) return null;
    return { title: this.title, rows: this.rows, notes: this.notes, warnings: this.warnings };
  }
}

function dating(fmf: FmfObject): SectionBuilder {
  const section = new SectionBuilder('Datação')
    .row('Idade gestacional determinada para o exame', textAt(fmf, 'ga_display'))
    .row('Equivalência de tamanho', textAt(fmf, 'ga_by_biometry_display'))
    .note(textAt(fmf, 'ga_by_biometry_note'))
    .row('Pela DUM', textAt(fmf, 'ga_by_lmp_display'));
  const dpp = textAt(fmf, 'dpp_iso');
  if (dpp !== undefined) section.row('Data provável do parto', formatIsoDateBr(dpp, dpp));
  else section.warning(textAt(fmf, 'dpp_unavailable_reason'));
  const datingChoice = objectPath(fmf, 'trimester1', 'dating');
  return section
    .row('Datação adotada', textAt(datingChoice, 'source_label'))
    .note(textAt(datingChoice, 'description'), textAt(datingChoice, 'reference'))
    .note(...textsAt(objectPath(fmf, 'trimester1'), 'notes'));
}

function fetalWeight(fmf: FmfObject): SectionBuilder | null {
  const efw = objectPath(fmf, 'efw');
  if (efw === undefined) return null;
  const grams = numberAt(efw, 'efw_grams');
  const section = new SectionBuilder('Peso fetal estimado').row(
    'Peso calculado',
    grams === undefined ? undefined : `${formatNumberBr(grams, { maxFractionDigits: 0 })} g`,
  );
  const outOfRange = textAt(efw, 'out_of_range');
  if (outOfRange === undefined) {
    section
      .row('Percentil', textAt(efw, 'percentile_label'))
      .row('Classificação', textAt(efw, 'classification'));
  }
  return section.warning(outOfRange).note(textAt(efw, 'reference'));
}

function growth(fmf: FmfObject): SectionBuilder {
  const adequacy = objectPath(fmf, 'growth_adequacy');
  const fgr = objectPath(fmf, 'fgr');
  return new SectionBuilder('Crescimento fetal')
    .row('Adequação', textAt(adequacy, 'label'))
    .note(textAt(adequacy, 'description'))
    .row('Avaliação de restrição', textAt(fgr, 'label'))
    .note(...textsAt(fgr, 'criteria_met'))
    .note(textAt(fgr, 'missing_description'))
    .note(...textsAt(fgr, 'caveats'));
}

function measured(value: number | undefined): string | undefined {
  return value === undefined ? undefined : formatMeasure(value);
}

function doppler(fmf: FmfObject): SectionBuilder | null {
  const doppler = objectPath(fmf, 'doppler');
  if (doppler === undefined) return null;
  const uterine = objectPath(doppler, 'uterine_mean');
  const communication = objectPath(uterine, 'communication');
  const cpr = objectPath(doppler, 'cpr');
  const section = new SectionBuilder('Síntese do Doppler');
  if (uterine !== undefined) {
    section.row(
      textAt(uterine, 'label') ?? 'IP médio das artérias uterinas',
      measured(numberAt(uterine, 'measured_pi')),
    );
  }
  return section
    .note(
      textAt(communication, 'classification'),
      textAt(communication, 'interpretation'),
      textAt(communication, 'recommendation'),
    )
    .warning(textAt(communication, 'limitation'))
    .note(textAt(uterine, 'percentile_label'))
    .warning(textAt(uterine, 'out_of_range'), textAt(uterine, 'compatibility_warning'))
    .row('Relação cerebroplacentária', textAt(cpr, 'value_display') ?? measured(numberAt(cpr, 'value')))
    .note(textAt(cpr, 'description'))
    .row('Incisura uterina', textAt(doppler, 'uterine_notch'))
    .note(textAt(doppler, 'summary'));
}

function referencesAndLimits(fmf: FmfObject): SectionBuilder {
  const section = new SectionBuilder('Referências e limites');
  for (const reference of objectsAt(fmf, 'references')) {
    section.row(textAt(reference, 'module'), textAt(reference, 'choice')).note(textAt(reference, 'citation'));
  }
  const boundaries = textsAt(fmf, 'boundaries');
  if (boundaries.length > 0) section.note(`O laudo não avalia: ${boundaries.join(' · ')}`);
  return section;
}

/** The summary panel's sections, in order, those with nothing to show left out. */
export function buildSummarySections(fmf: unknown): SummarySection[] {
  const root = objectAt(fmf);
  if (root === undefined) return [];
  return [dating(root), fetalWeight(root), growth(root), doppler(root), referencesAndLimits(root)].flatMap(
    (section) => section?.build() ?? [],
  );
}

/** The general warnings the service adds under the sections. */
export function summaryWarnings(fmf: unknown): string[] {
  return textsAt(objectAt(fmf), 'warnings');
}
