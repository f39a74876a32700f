import { integer, jsonMap, nonEmptyText, number, text, textMap } from '$lib/host/records/values';
import { z } from '$lib/zod';

// The report-schema document as the page checks it. A document that breaks
// any rule here is refused as a whole.

export const OptionItem = z.looseObject({
  value: text,
  label: text,
  detail: text.nullish(),
});
export type OptionItem = z.output<typeof OptionItem>;

export const PathologyValidationMessages = z.strictObject({
  too_many_findings: nonEmptyText,
  description_required: nonEmptyText,
  description_too_long: nonEmptyText,
});

export const PathologyTemplate = z.strictObject({
  id: nonEmptyText,
  label: nonEmptyText,
  category: nonEmptyText,
  description_template: nonEmptyText,
  report_kinds: z.array(text).min(1),
  search_terms: z.array(text),
  required_tokens: z.array(text),
  status_field: text.nullable(),
  deprecated: z.boolean(),
});
export type PathologyTemplate = z.output<typeof PathologyTemplate>;

export const PathologyCatalog = z.strictObject({
  version: nonEmptyText,
  max_findings: integer.positive(),
  max_description_chars: integer.positive(),
  validation_messages: PathologyValidationMessages,
  templates: z.array(PathologyTemplate),
});
export type PathologyCatalog = z.output<typeof PathologyCatalog>;

export const Category = z.looseObject({
  id: text,
  title: text,
  subtitle: text,
  report_kinds: z.array(text),
});

export const TechnicalIndication = z.looseObject({
  visible: z.boolean(),
  required: z.boolean(),
  label: nonEmptyText,
  help: text,
  default_value: text.nullable(),
  options: z.array(OptionItem),
});
export type TechnicalIndication = z.output<typeof TechnicalIndication>;

export const TechnicalDefaults = z.looseObject({
  route: z.array(text),
  transducer: z.array(text),
});

export const Report = z.looseObject({
  report_kind: text,
  title: text,
  subtitle: text,
  symbol: text,
  window_label: text,
  requires_gestational_context: z.boolean(),
  group_ids: z.array(text),
  primary_field_keys: z.array(text),
  clinical_defaults: jsonMap.default(() => ({})),
  reference_setting_keys: z.array(text),
  technical_indication: TechnicalIndication,
  technical_defaults: TechnicalDefaults,
});
export type Report = z.output<typeof Report>;

export const Group = z.looseObject({
  id: text,
  title: text,
  symbol: text,
  field_keys: z.array(text),
});
export type Group = z.output<typeof Group>;

export const FIELD_INPUTS = [
  'boolean',
  'date',
  'decimal',
  'integer',
  'long_text',
  'options',
  'text',
] as const;
export const CAPTURE_POLICIES = ['ocr_allowed', 'manual_only'] as const;

export const Field = z.looseObject({
  key: text,
  compact_label: text.nullable().optional(),
  label: text,
  unit: text.nullable(),
  input: z.enum(FIELD_INPUTS),
  options: z.array(OptionItem),
  capture_policy: z.enum(CAPTURE_POLICIES),
  help: text.nullable(),
  max_fraction_digits: integer.min(0).nullable(),
  display_fraction_digits: integer.min(0).nullable(),
  display_unit: text.nullable(),
  display_scale: number.nullable(),
  boolean_true_label: text.nullable(),
  boolean_false_label: text.nullable(),
  integer_bounds: z.tuple([integer, integer]).nullable(),
  reason_for: text.nullable(),
  default_value: integer.nullable().optional(),
  visible_when: z.array(z.unknown()).nullish(),
});
export type Field = z.output<typeof Field>;

export const ReferenceSetting = z.looseObject({
  key: text,
  label: text,
  help: text,
  default_value: text,
  options: z.array(OptionItem),
  depends_on: z.unknown().optional(),
});
export type ReferenceSetting = z.output<typeof ReferenceSetting>;

export const ExamTechnical = z.looseObject({
  routes: z.array(OptionItem),
  transducers: z.array(OptionItem),
  transducer_help: text,
});
export type ExamTechnical = z.output<typeof ExamTechnical>;

export const ReportSchemaDocument = z.looseObject({
  schema_version: text,
  pathology_catalog: PathologyCatalog,
  categories: z.array(Category),
  reports: z.array(Report),
  groups: z.array(Group),
  fields: z.array(Field),
  default_references: textMap,
  reference_settings: z.array(ReferenceSetting),
  exam_technical: ExamTechnical,
});
export type ReportSchemaDocument = z.output<typeof ReportSchemaDocument>;
