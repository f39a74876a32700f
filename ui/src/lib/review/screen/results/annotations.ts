import { canonicalJson } from '../../model/values';
import { formatMeasure, memberOf, numberAt, objectAt, objectPath, textAt } from './read';

export type ResultAnnotation =
  | { kind: 'percentile' | 'classification' | 'information' | 'limitation'; text: string }
  | { kind: 'labeled_value'; label: string; value: string };

export interface ResultAnnotations {
  fields: Record<string, ResultAnnotation[]>;
  groups: Record<string, ResultAnnotation[]>;
}

type TextKind = Exclude<ResultAnnotation['kind'], 'labeled_value'>;

/** Collects one target's annotations: absent texts are skipped, repeats dropped. */
class AnnotationList {
  readonly items: ResultAnnotation[] = [];
  readonly #seen = new Set<string>();

  #push(annotation: ResultAnnotation): void {
    const key = canonicalJson(annotation) ?? '';
    if (this.#seen.has(key)) return;
    this.#seen.add(key);
    this.items.push(annotation);
  }

  text(kind: TextKind, text: string | undefined): this {
    if (text !== undefined) this.#push({ kind, text });
    return this;
  }

  labeled(label: string, value: string | undefined): this {
    if (value !== undefined) this.#push({ kind: 'labeled_value', label, value });
    return this;
  }
}

function millimetres(value: number | undefined): string | undefined {
  return value === undefined ? undefined : `${formatMeasure(value)} mm`;
}

const BIOMETRY_KEYS = ['bpd', 'hc', 'ac', 'fl'] as const;

const MORPHOLOGY_FIELDS: ReadonlyArray<readonly [string, string]> = [
  ['cerebelo_description', 'cerebelo_tcd_mm'],
  ['cisterna_magna_description', 'cisterna_magna_mm'],
  ['atrio_ventricular_description', 'atrio_ventricular_mm'],
];

const DOPPLER_FIELDS: ReadonlyArray<readonly [string, string]> = [
  ['uterine_right', 'ip_uterina_d'],
  ['uterine_left', 'ip_uterina_e'],
  ['umbilical', 'ip_umbilical'],
  ['mca', 'ip_acm'],
  ['ductus_venosus', 'ip_ducto_venoso'],
];

function amnioticFluidTarget(method: string | undefined): { field: string } | { group: string } {
  if (method === 'single_deepest_pocket') return { field: 'mbv_mm' };
  if (method === 'amniotic_fluid_index') return { field: 'ila' };
  return { group: 'amniotic_fluid' };
}

/** Where each of the service's results is shown on the form: under a field or under a group. */
export function buildResultAnnotations(fmf: unknown): ResultAnnotations {
  const fields = new Map<string, AnnotationList>();
  const groups = new Map<string, AnnotationList>();
  const at = (map: Map<string, AnnotationList>, key: string): AnnotationList => {
    let list = map.get(key);
    if (list === undefined) map.set(key, (list = new AnnotationList()));
    return list;
  };
  const field = (key: string) => at(fields, key);
  const group = (key: string) => at(groups, key);
  const root = objectAt(fmf);

  for (const key of BIOMETRY_KEYS) {
    const measure = objectPath(root, key);
    if (measure === undefined) continue;
    const outOfRange = textAt(measure, 'out_of_range');
    if (outOfRange !== undefined) field(key).text('limitation', outOfRange);
    else
      field(key)
        .text('percentile', textAt(measure, 'percentile_label'))
        .text('classification', textAt(measure, 'classification'));
  }

  const trimester1 = objectPath(root, 'trimester1');
  const crl = objectPath(trimester1, 'crl');
  if (crl !== undefined) {
    field('crl')
      .labeled('IG pelo CCN', textAt(crl, 'ga_by_crl_display'))
      .text('limitation', textAt(crl, 'out_of_range'));
  }
  field('ys_mm').text('information', textAt(trimester1, 'ys_reference_note'));
  const nt = objectPath(trimester1, 'nt');
  if (nt !== undefined) {
    const list = field('tn_mm').text('classification', textAt(nt, 'description'));
    if (memberOf(nt, 'p95_display_suppressed') !== true)
      list.labeled('p95', millimetres(numberAt(nt, 'p95_mm')));
    list
      .labeled('Encaminhamento a partir de', millimetres(numberAt(nt, 'referral_threshold_mm')))
      .text('limitation', textAt(nt, 'out_of_range'));
  }
  group('fmf_screening').text('classification', textAt(trimester1, 'osso_nasal'));

  const morphology2 = objectPath(root, 'morphology2');
  for (const [source, target] of MORPHOLOGY_FIELDS)
    field(target).text('information', textAt(morphology2, source));

  const doppler = objectPath(root, 'doppler');
  for (const [source, target] of DOPPLER_FIELDS) {
    const vessel = objectPath(doppler, source);
    if (vessel === undefined) continue;
    const communication = objectPath(vessel, 'communication');
    field(target)
      .text('classification', textAt(communication, 'classification'))
      .text('information', textAt(communication, 'interpretation'))
      .text('information', textAt(communication, 'recommendation'))
      .text('limitation', textAt(communication, 'limitation'))
      .text('percentile', textAt(vessel, 'percentile_label'))
      .text('limitation', textAt(vessel, 'out_of_range'))
      .text('limitation', textAt(vessel, 'compatibility_warning'));
  }

  const fluid = objectPath(root, 'la_classification');
  if (fluid !== undefined) {
    const target = amnioticFluidTarget(textAt(fluid, 'method_used'));
    const list = 'field' in target ? field(target.field) : group(target.group);
    const methodLabel = textAt(fluid, 'method_label');
    const shown = textAt(fluid, 'value_used_display');
    const unit = textAt(fluid, 'value_used_unit');
    list.text('classification', textAt(fluid, 'label'));
    if (methodLabel !== undefined && shown !== undefined && unit !== undefined)
      list.labeled(methodLabel, `${shown} ${unit}`);
    list.text('limitation', textAt(fluid, 'fallback_reason'));
  }

  group('placenta').text('classification', textAt(root, 'placenta_classificacao'));

  return { fields: keptLists(fields), groups: keptLists(groups) };
}

function keptLists(map: Map<string, AnnotationList>): Record<string, ResultAnnotation[]> {
  const result: Record<string, ResultAnnotation[]> = {};
  for (const [key, list] of map) if (list.items.length > 0) result[key] = list.items;
  return result;
}

/** The annotations of one field or group (own keys only: "constructor" is a field name like any other). */
export function annotationsOf(map: Record<string, ResultAnnotation[]>, key: string): ResultAnnotation[] {
  return Object.hasOwn(map, key) ? (map[key] ?? []) : [];
}
