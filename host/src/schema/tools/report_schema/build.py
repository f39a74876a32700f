#!/usr/bin/env python3
"""Writes the compiled-in report schema (ui/public/report-schema.json) from the tables beside
this file. The JSON file is what the build embeds; run this only after changing a table:

    python3 host/src/schema/tools/report_schema/build.py [OUTPUT]
"""
import json
import os
import sys
from collections import Counter

import catalog
import layout
import option_texts
import presets
import reports
import settings
import field_overrides
import texts_echo
import texts_general
import texts_obstetric

SCHEMA_VERSION = '2026-09-03.7'
OBSTETRIC = {'obstetricia', 'cardiologia_fetal'}
TEXTS = {**texts_obstetric.FIELDS, **texts_general.FIELDS, **texts_echo.FIELDS}


def input_kinds():
    kinds = {}
    for name in ('boolean', 'date', 'integer', 'text', 'long_text', 'decimal'):
        for key in getattr(layout, 'INPUT_' + name.upper()):
            kinds[key] = name
    return kinds


def units():
    table = {'MM': 'mm', 'CM_S': 'cm/s', 'BPM': 'bpm', 'ML': 'mL', 'SEM': 'sem', 'D': 'd'}
    out = {}
    for suffix, unit in table.items():
        for key in getattr(layout, 'UNIT_' + suffix):
            out[key] = unit
    return out


def option_values():
    values = dict(layout.OWN_OPTION_LISTS)
    for shared, keys in layout.SHARED_OPTION_LISTS:
        for key in keys:
            values[key] = shared
    return values


def field_order():
    seen, order = set(), []
    for _, keys in layout.GROUP_FIELDS:
        for key in keys:
            if key not in seen:
                seen.add(key)
                order.append(key)
    return order


def build_field(key, kind, unit, values, conditions):
    label, compact, help_text = TEXTS[key]
    field = {'key': key}
    if compact is not None:
        field['compact_label'] = compact
    field['label'] = label
    field['unit'] = unit
    field['input'] = kind
    field['options'] = [{'value': v, 'label': option_texts.option_label(key, v)}
                        for v in values.get(key, [])]
    field['capture_policy'] = 'manual_only' if key in layout.MANUAL_ONLY else 'ocr_allowed'
    field['help'] = help_text
    digits = (None, None, None, None)
    if kind == 'decimal':
        digits = field_overrides.DECIMAL_DIGITS.get(key, (2, 2, None, None))
    field['max_fraction_digits'] = digits[0]
    field['display_fraction_digits'] = digits[1]
    field['display_unit'] = digits[2]
    field['display_scale'] = digits[3]
    labels = field_overrides.BOOLEAN_LABELS.get(key, (None, None))
    field['boolean_true_label'] = labels[0]
    field['boolean_false_label'] = labels[1]
    field['integer_bounds'] = field_overrides.INTEGER_BOUNDS.get(key)
    field['reason_for'] = field_overrides.REASON_FOR.get(key)
    if key in conditions:
        field['visible_when'] = conditions[key]
    return field


def build_report(row, category_of):
    kind, title, subtitle, symbol, window, groups, references = row
    return {
        'report_kind': kind, 'title': title, 'subtitle': subtitle, 'symbol': symbol,
        'window_label': window,
        'requires_gestational_context': category_of[kind] in OBSTETRIC,
        'group_ids': groups,
        'primary_field_keys': presets.PRIMARY_FIELDS[kind],
        'clinical_defaults': presets.CLINICAL_DEFAULTS[kind],
        'reference_setting_keys': references,
        'technical_indication': reports.indication(kind),
        'technical_defaults': reports.technique(kind),
    }


def build():
    groups = dict(layout.GROUP_FIELDS)
    kinds, unit_of, values = input_kinds(), units(), option_values()
    conditions = field_overrides.visibility(groups)
    category_of = {k: c[0] for c in reports.CATEGORIES for k in c[4]}
    fields = [build_field(key, kinds.get(key, 'options'), unit_of.get(key), values, conditions)
              for key in field_order()]
    setting_rows = settings.REFERENCE_SETTINGS
    default_of = {row[0]: row[3] for row in setting_rows}
    return {
        'schema_version': SCHEMA_VERSION,
        'pathology_catalog': {**catalog.CATALOG_HEAD, 'templates': catalog.templates()},
        'categories': [{'id': i, 'title': t, 'subtitle': s, 'symbol': y, 'report_kinds': k}
                       for i, t, s, y, k in reports.CATEGORIES],
        'reports': [build_report(row, category_of) for row in reports.REPORTS],
        'groups': [{'id': gid, 'title': title, 'symbol': symbol, 'field_keys': groups[gid]}
                   for gid, title, symbol in layout.GROUP_HEADS],
        'fields': fields,
        'default_references': {k: default_of[k] for k in settings.DEFAULT_REFERENCE_ORDER},
        'reference_settings': [
            {'key': k, 'label': label, 'help': help_text, 'default_value': default,
             'options': [{'value': v, 'label': l, 'detail': d} for v, l, d in options],
             'depends_on': None}
            for k, label, help_text, default, options in setting_rows],
        'exam_technical': settings.EXAM_TECHNICAL,
    }


def check(doc):
    fields = doc['fields']
    by_key = {f['key']: f for f in fields}
    assert len(doc['categories']) == 3 and len(doc['reports']) == 16
    assert len(doc['groups']) == 45 and len(fields) == 265 == len(by_key)
    assert len(doc['pathology_catalog']['templates']) == 94
    assert Counter(f['input'] for f in fields) == {
        'options': 120, 'decimal': 74, 'long_text': 48, 'text': 12, 'integer': 7, 'date': 3,
        'boolean': 1}
    assert sum(f['capture_policy'] == 'manual_only' for f in fields) == 68
    assert sum('visible_when' in f for f in fields) == 46
    assert sum(f['help'] is not None for f in fields) == 75
    assert sum('compact_label' in f for f in fields) == 164
    assert sum(len(f['options']) for f in fields) == 551 - 22 - 7 - sum(
        len(r['technical_indication']['options']) for r in doc['reports'])
    assert sum(len(r['clinical_defaults']) for r in doc['reports']) == 146
    for report in doc['reports']:
        keys = [k for g in report['group_ids'] for k in dict(layout.GROUP_FIELDS)[g]]
        assert len(keys) == len(set(keys)), report['report_kind']
        for key, value in report['clinical_defaults'].items():
            assert key in keys and value in [o['value'] for o in by_key[key]['options']], key
        assert set(report['primary_field_keys']) <= set(keys), report['report_kind']
    for template in doc['pathology_catalog']['templates']:
        assert len(template['label']) <= 48 and len(template['description_template']) <= 143
    for field in fields:
        for text in (field['label'], field.get('compact_label'), field['help']):
            assert text is None or text.strip() == text != '', field['key']


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, '..', '..', '..', '..', '..', 'ui', 'public', 'report-schema.json')
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(default)
    doc = build()
    check(doc)
    text = json.dumps(doc, ensure_ascii=False, indent=2)
    with open(target, 'w', encoding='utf-8', newline='') as out:
        out.write(text)
    fields = doc['fields']
    print('%s: %d bytes; %d fields, %d with help, %d with a compact label'
          % (target, len(text.encode('utf-8')), len(fields),
             sum(f['help'] is not None for f in fields),
             sum('compact_label' in f for f in fields)))


if __name__ == '__main__':
    main()
