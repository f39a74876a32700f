"""Fields with members beyond the common ones: digits, bounds, reasons, boolean labels and
display conditions."""

# key: (max_fraction_digits, display_fraction_digits, display_unit, display_scale); every other
# decimal field keeps two digits in its own unit.
DECIMAL_DIGITS = {
    'bcf': (0, 0, None, None),
    'mbv_mm': (1, 2, 'cm', 10.0),
    'ila': (1, 2, 'cm', 10.0),
    'acm_psv': (1, 1, None, None),
    'bexiga_volume_inicial_ml': (1, 1, None, None),
    'residuo_pos_miccional_ml': (1, 1, None, None),
    'tireoide_psv_d_cm_s': (1, 1, None, None),
    'tireoide_psv_e_cm_s': (1, 1, None, None),
    'eco_ritmo_frequencia_atrial_bpm': (0, 0, None, None),
}

INTEGER_BOUNDS = {
    'dating_ultrasound_ga_weeks': [4, 45],
    'dating_ultrasound_ga_days': [0, 6],
    'ga_weeks_extracted': [4, 45],
    'ga_days_extracted': [0, 6],
    'placenta_grannum': [0, 3],
}

BOOLEAN_LABELS = {'osso_nasal_presente': ('Presente', 'Ausente')}

REASON_FOR = {
    'bpd_unavailable_reason': 'bpd',
    'hc_unavailable_reason': 'hc',
    'ac_unavailable_reason': 'ac',
    'fl_unavailable_reason': 'fl',
    'crl_unavailable_reason': 'crl',
    'tn_unavailable_reason': 'tn_mm',
    'bcf_unavailable_reason': 'bcf',
    'ip_umbilical_unavailable_reason': 'ip_umbilical',
    'eco_ritmo_frequencia_atrial_unavailable_reason': 'eco_ritmo_frequencia_atrial_bpm',
}

REASON_LABELS = {
    'technical_not_obtained': 'Limitação técnica impediu a medida',
    'not_performed': 'Medida não realizada neste exame',
    'outside_applicability': 'Fora da janela aplicável',
    'patient_declined': 'Paciente não autorizou a medida',
}


def equals(field, value):
    return {'op': 'equals', 'field': field, 'value': value}


def present(field):
    return {'op': 'present', 'field': field}


def absent(field):
    return {'op': 'absent', 'field': field}


def above(field, value):
    return {'op': 'number_above', 'field': field, 'value': value}


def outside(field, low, high):
    return {'op': 'number_outside', 'field': field, 'min': low, 'max': high}


def any_field_in(fields, values):
    return {'op': 'any_field_in', 'fields': fields, 'values': values}


def any_of(*clauses):
    return {'any_of': list(clauses)}


RHYTHM_TESTS = [equals('eco_ritmo_regularidade_status', 'irregular')] + [
    equals('eco_ritmo_relacao_av_status', v)
    for v in ('two_to_one', 'three_to_one', 'four_to_one', 'variable', 'av_dissociation', 'other')
] + [outside('bcf', 120.0, 180.0)]

MORPHOLOGY_STATUSES = [
    'morfologia_snc_status', 'morfologia_face_status', 'morfologia_torax_status',
    'morfologia_coracao_status', 'morfologia_abdome_status', 'morfologia_trato_urinario_status',
    'morfologia_coluna_status', 'morfologia_extremidades_status', 'morfologia_genitalia_status',
    'placenta_status',
]
MORPHOLOGY_GAP = [equals('morfologia_completude', 'incompleto')] + [
    equals(f, v) for f in MORPHOLOGY_STATUSES for v in ('not_visualized', 'not_evaluated')
]


def visibility(groups):
    """The display conditions, keyed by field; `groups` maps a group id to its field keys."""
    heart = equals('atividade_cardiaca_status', 'present')
    rhythm = any_of(*RHYTHM_TESTS)
    echo_status = groups['echo_2d'] + groups['echo_color'] + groups['echo_pw'] + groups['echo_function']
    altered = [f for f in echo_status if f != 'eco_derrame_pericardico_status']
    limits = echo_status + ['eco_ritmo_regularidade_status', 'eco_ritmo_relacao_av_status',
                            'atividade_cardiaca_status']
    previous = equals('dating_source', 'previous_ultrasound')
    informed = any_of(absent('dating_source'), equals('dating_source', 'informed'))
    conditions = {
        'dating_ultrasound_date_iso': [previous],
        'dating_ultrasound_ga_weeks': [previous],
        'dating_ultrasound_ga_days': [previous],
        'ga_weeks_extracted': [informed],
        'ga_days_extracted': [informed],
        'gs_mean_mm': [equals('saco_gestacional_status', 'present')],
        'ys_mm': [equals('vesicula_vitelina_status', 'present')],
        'crl': [equals('ccn_status', 'present')],
        'corionicidade': [above('numero_fetos', 1.0)],
        'amnionicidade': [above('numero_fetos', 1.0)],
        'osso_nasal_mm': [equals('osso_nasal_presente', True)],
        'crl_unavailable_reason': [equals('ccn_status', 'present')],
        'bcf': [heart],
        'bcf_unavailable_reason': [heart],
        'placenta': [equals('placenta_status', 'altered')],
        'estruturas_nao_visualizadas': [any_of(*MORPHOLOGY_GAP)],
        'umbilical_sampling_site': [present('ip_umbilical')],
        'exame_obstetrico_referencia_status': [absent('exame_obstetrico_referencia')],
        'eco_ritmo_regularidade_status': [heart],
        'eco_ritmo_relacao_av_status': [heart],
        'eco_ritmo_relacao_av_other': [equals('eco_ritmo_relacao_av_status', 'other')],
        'eco_ritmo_metodo': [heart],
        'eco_ritmo_metodo_other': [equals('eco_ritmo_metodo', 'other')],
        'eco_ritmo_frequencia_atrial_bpm': [heart, rhythm],
        'eco_ritmo_frequencia_atrial_unavailable_reason': [heart, rhythm],
        'eco_ritmo_extrassistoles_tipo': [heart, rhythm],
        'eco_ritmo_extrassistoles_conducao_status': [
            equals('eco_ritmo_extrassistoles_tipo', 'supraventricular')],
        'eco_ritmo_extrassistoles_padrao': [present('eco_ritmo_extrassistoles_tipo')],
        'eco_ritmo_sustentacao_status': [heart, above('bcf', 180.0)],
        'eco_ritmo_mecanismo': [heart, rhythm],
        'eco_ritmo_mecanismo_other': [equals('eco_ritmo_mecanismo', 'other')],
        'eco_ritmo_observacoes': [heart],
        'eco_achados': [any_of(
            equals('atividade_cardiaca_status', 'absent'), *RHYTHM_TESTS,
            present('eco_ritmo_extrassistoles_tipo'),
            equals('eco_derrame_pericardico_status', 'present'),
            any_field_in(altered, ['altered']))],
        'eco_limitacoes': [any_field_in(limits, ['not_visualized', 'not_evaluated'])],
    }
    for organ in ('snc', 'face', 'coracao', 'abdome', 'trato_urinario', 'extremidades', 'torax',
                  'coluna', 'genitalia'):
        conditions['morfologia_' + organ] = [equals('morfologia_%s_status' % organ, 'altered')]
    for part in ('4_camaras', 'vias_saida', '3vt'):
        conditions['morfologia_coracao_' + part] = [equals('morfologia_coracao_status', 'altered')]
    return conditions
