import type { EquipmentRecord } from '$lib/host/records/profile';
import type { DerivedValue } from '$lib/host/records/worksheet';
import type { Field, Report, ReportSchemaDocument } from '$lib/schema/document';
import { isPlainMap, trimOrNull } from '../model/values';
import { GA_DAYS_KEY, GA_WEEKS_KEY } from '../model/constants';
import { displayValue } from './patientText';

const CURRENCY = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });

export function formatCents(cents: number | null | undefined): string {
  if (cents === null || cents === undefined) return '—';
  return CURRENCY.format(cents / 100);
}

export function gestationalAgeText(values: Readonly<Record<string, unknown>>): string {
  const weeks = values[GA_WEEKS_KEY];
  const days = values[GA_DAYS_KEY];
  if (!Number.isInteger(weeks) || !Number.isInteger(days)) return '—';
  return `${weeks} ${weeks === 1 ? 'semana' : 'semanas'} e ${days} ${days === 1 ? 'dia' : 'dias'}`;
}

/** The label an "options" field gives a value; any other value as text. */
export function optionLabel(field: Pick<Field, 'input' | 'options'> | undefined, value: unknown): string {
  if (field?.input === 'options' && typeof value === 'string') {
    return field.options.find((option) => option.value === value)?.label ?? value;
  }
  return displayValue(value);
}

/** "Campo = valor; …": what the service derived a value from. */
export function premisesText(
  derived: Pick<DerivedValue, 'premises'>,
  fields: ReadonlyMap<string, Field>,
): string {
  return derived.premises
    .map((premise) => {
      const field = fields.get(premise.field);
      return `${field?.label || premise.field} = ${optionLabel(field, premise.value)}`;
    })
    .join('; ');
}

export interface SummaryRow {
  label: string;
  value: string;
}

function labelsOf(values: unknown, options: readonly { value: string; label: string }[]): string[] {
  if (!Array.isArray(values)) return [];
  return values.map((value) => options.find((option) => option.value === value)?.label ?? String(value));
}

/** The "Indicação e técnica" rows of the final review. */
export function technicalSummaryRows(
  technical: unknown,
  report: Pick<Report, 'technical_indication'> | undefined,
  schema: Pick<ReportSchemaDocument, 'exam_technical'>,
  equipment: readonly Pick<EquipmentRecord, 'id' | 'display_name'>[],
  conclusion: string | null,
): SummaryRow[] {
  const values = isPlainMap(technical) ? technical : {};
  const rows: SummaryRow[] = [];
  const indication = values.indication;
  if (typeof indication === 'string' && indication.trim() !== '') {
    const other = indication === 'other' ? trimOrNull(values.indication_other) : null;
    const label = report?.technical_indication.options.find((option) => option.value === indication)?.label;
    rows.push({ label: 'Indicação', value: other ?? label ?? indication });
  }
  const routes = labelsOf(values.route, schema.exam_technical.routes);
  if (routes.length > 0) rows.push({ label: 'Via', value: routes.join(' · ') });
  const transducers = labelsOf(values.transducer, schema.exam_technical.transducers);
  if (transducers.length > 0) rows.push({ label: 'Transdutor', value: transducers.join(' · ') });
  const item = equipment.find((candidate) => candidate.id === values.equipment_id);
  if (item !== undefined) rows.push({ label: 'Equipamento', value: item.display_name });
  const text = trimOrNull(conclusion);
  if (text !== null) rows.push({ label: 'Conclusão', value: text });
  return rows;
}
