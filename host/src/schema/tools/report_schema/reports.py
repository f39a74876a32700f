"""Categories, report kinds, reference settings and the exam technique."""

CATEGORIES = [
    ('obstetricia', 'Obstetrícia', 'Biometria fetal, Doppler e morfológicos',
     'figure.2.and.child.holdinghands',
     ['obstetrico1_tri', 'morfologico1_tri', 'obstetrico2_tri', 'obstetrico2_tri_doppler',
      'morfologico2_tri', 'morfologico3_tri', 'doppler_obstetrico']),
    ('cardiologia_fetal', 'Cardiologia fetal', 'Avaliação anatômica e funcional cardíaca fetal',
     'heart.text.square', ['ecocardiograma_fetal']),
    ('ultrassonografia_geral', 'Ultrassonografia geral',
     'Exames de órgãos, mamas, parede abdominal e pelve', 'waveform',
     ['abdome_superior', 'abdome_total', 'aparelho_urinario', 'tireoide', 'tireoide_com_doppler',
      'mamas', 'parede_abdominal', 'transvaginal']),
]

GENERAL = 'Exame geral; sem faixa gestacional'

# report_kind, title, subtitle, symbol, window label, groups, reference settings; in title order.
REPORTS = [
    ('abdome_superior', 'Abdome superior', 'Fígado, vesícula e vias biliares, pâncreas e baço',
     'cross.case', GENERAL, ['general_metadata', 'abdome_superior', 'general_documents'], []),
    ('abdome_total', 'Abdome total', 'Abdome superior, aparelho urinário e complementos abdominais',
     'cross.case.fill', GENERAL,
     ['general_metadata', 'abdome_superior', 'aparelho_urinario', 'abdome_total_complementos',
      'general_documents'], []),
    ('aparelho_urinario', 'Aparelho urinário', 'Rins, sistemas coletores, bexiga e avaliação miccional',
     'drop', GENERAL, ['general_metadata', 'aparelho_urinario', 'miccao', 'general_documents'], []),
    ('doppler_obstetrico', 'Dopplervelocimetria obstétrica',
     'Hemodinâmica limitada; não substitui exame obstétrico completo', 'waveform.path.ecg',
     '16–41+6 semanas (seguimento hemodinâmico por Doppler)',
     ['metadata', 'doppler_context', 'limited_doppler', 'full_doppler', 'notes'],
     ['doppler', 'umbilical_doppler', 'cpr']),
    ('ecocardiograma_fetal', 'Ecocardiograma fetal', 'Avaliação anatômica e funcional cardíaca fetal',
     'heart.text.square',
     'A partir de 18 semanas; melhores imagens entre 24 e 28 semanas. Avaliação precoce conforme indicação.',
     ['echo_metadata', 'echo_vitality', 'echo_rhythm', 'echo_measurements', 'echo_2d', 'echo_color',
      'echo_pw', 'echo_function', 'echo_interpretation'], []),
    ('mamas', 'Mamas', 'Avaliação mamária bilateral ou unilateral', 'figure.arms.open', GENERAL,
     ['general_metadata', 'mamas', 'general_documents'], []),
    ('morfologico1_tri', 'Morfológico 1º trim.', 'Rastreio FMF: translucência nucal e osso nasal',
     'figure.and.child.holdinghands', '11–13+6 semanas (morfológico de 1º trimestre)',
     ['metadata', 'vitality_1tri', 'first_trimester', 'initial_biometry', 'fmf_screening',
      'morph1_unavailable', 'morphology_1tri', 'placenta', 'amniotic_fluid', 'cord',
      'uterine_doppler', 'ductus_venosus', 'notes'], ['crl']),
    ('morfologico2_tri', 'Morfológico 2º trim.', 'Avaliação morfológica detalhada com Doppler uterino',
     'figure.and.child.holdinghands', '20–24 semanas (morfológico de 2º trimestre)',
     ['metadata', 'vitality', 'presentation', 'biometry', 'morphometry', 'morphology', 'placenta',
      'amniotic_fluid', 'cord', 'uterine_doppler', 'notes'],
     ['biometry', 'efw_formula', 'efw', 'amniotic_fluid_method', 'amniotic_fluid', 'doppler']),
    ('obstetrico1_tri', 'Obstétrico 1º trim.', 'Datação por CCN, saco gestacional e vesícula vitelina',
     'stethoscope', '6–13+6 semanas (1º trimestre)',
     ['metadata', 'vitality_1tri', 'first_trimester', 'notes'], ['crl']),
    ('obstetrico2_tri', 'Obstétrico 2º/3º trim.', 'Biometria, peso fetal, placenta e líquido amniótico',
     'stethoscope', '15–41+6 semanas (2º/3º trimestre)',
     ['metadata', 'vitality', 'presentation', 'biometry', 'basic_anatomy', 'placenta',
      'amniotic_fluid', 'cord', 'fetal_sex', 'notes'],
     ['biometry', 'efw_formula', 'efw', 'amniotic_fluid_method', 'amniotic_fluid']),
    ('morfologico3_tri', 'Obstétrico 3º trim.', 'Revisão anatômica tardia, crescimento e vitalidade',
     'figure.and.child.holdinghands', '32–36 semanas (avaliação obstétrica do 3º trimestre)',
     ['metadata', 'vitality', 'presentation', 'biometry', 'morphometry_late', 'morphology',
      'placenta', 'amniotic_fluid', 'cord', 'notes'],
     ['biometry', 'efw_formula', 'efw', 'amniotic_fluid_method', 'amniotic_fluid']),
    ('obstetrico2_tri_doppler', 'Obstétrico com Doppler 2º/3º trim.',
     'Biometria completa com Doppler umbilical e vasos complementares', 'waveform.path.ecg',
     '16–41+6 semanas (2º/3º trimestre com Doppler)',
     ['metadata', 'vitality', 'presentation', 'biometry', 'basic_anatomy', 'placenta',
      'amniotic_fluid', 'cord', 'full_doppler', 'umbilical_unavailable', 'fetal_sex', 'notes'],
     ['biometry', 'efw_formula', 'efw', 'amniotic_fluid_method', 'amniotic_fluid', 'doppler',
      'umbilical_doppler', 'cpr']),
    ('parede_abdominal', 'Parede abdominal', 'Cobertura dos sítios usuais e pesquisa de hérnias',
     'square.grid.3x3', GENERAL, ['general_metadata', 'parede_abdominal', 'general_documents'], []),
    ('tireoide', 'Tireoide', 'Dimensões glandulares, parênquima e pesquisa de nódulos', 'waveform',
     GENERAL, ['general_metadata', 'tireoide', 'general_documents'], []),
    ('tireoide_com_doppler', 'Tireoide com Doppler',
     'Avaliação glandular com vascularização e velocidades transcritas', 'waveform.path.ecg', GENERAL,
     ['general_metadata', 'tireoide', 'tireoide_doppler', 'general_documents'], []),
    ('transvaginal', 'Transvaginal', 'Útero, endométrio, ovários e regiões anexiais',
     'circle.hexagongrid', GENERAL, ['general_metadata', 'transvaginal', 'general_documents'], []),
]

INDICATION_LABELS = {
    'upper_abdominal_assessment': 'Avaliação do abdome superior',
    'pain': 'Dor abdominal',
    'follow_up': 'Acompanhamento evolutivo',
    'other': 'Outro',
    'complete_abdominal_assessment': 'Avaliação abdominal completa',
    'urinary_tract_assessment': 'Avaliação do aparelho urinário',
    'urinary_symptoms': 'Sintomas urinários',
    'fetal_cardiac_assessment': 'Avaliação cardíaca fetal',
    'abnormal_obstetric_screening': 'Alteração no rastreamento ultrassonográfico obstétrico',
    'fetal_arrhythmia': 'Suspeita de arritmia fetal',
    'maternal_anti_ro_la': 'Anticorpos maternos anti-Ro/SSA ou anti-La/SSB',
    'family_history_chd': 'História familiar de cardiopatia congênita',
    'fetal_extracardiac_or_genetic_anomaly': 'Anomalia extracardíaca ou alteração cromossômica fetal',
    'increased_nuchal_translucency': 'Translucência nucal aumentada',
    'monochorionic_pregnancy': 'Gestação monocoriônica',
    'known_cardiac_condition_follow_up': 'Seguimento de cardiopatia fetal conhecida',
    'breast_assessment': 'Avaliação mamária',
    'palpable_abnormality': 'Alteração palpável',
    'first_trimester_screening': 'Rastreamento morfológico do 1º trimestre',
    'increased_screening_risk': 'Risco aumentado em rastreamento prévio',
    'suspected_fetal_anomaly': 'Investigação de anomalia fetal suspeita',
    'second_trimester_anatomy': 'Avaliação morfológica fetal do 2º trimestre',
    'dating_and_viability': 'Datação e vitalidade gestacional',
    'bleeding_or_pain': 'Sangramento ou dor no início da gestação',
    'pregnancy_location': 'Localização da gestação',
    'growth_and_vitality': 'Crescimento e vitalidade fetal',
    'size_date_discrepancy': 'Divergência entre crescimento e idade gestacional',
    'reduced_fetal_movements': 'Redução de movimentos fetais',
    'third_trimester_growth_and_anatomy': 'Crescimento e revisão anatômica fetal tardia',
    'suspected_growth_disorder': 'Suspeita de alteração do crescimento fetal',
    'placenta_or_fluid': 'Avaliação de placenta ou líquido amniótico',
    'growth_and_hemodynamics': 'Crescimento e avaliação hemodinâmica fetal',
    'suspected_growth_restriction': 'Suspeita de restrição do crescimento fetal',
    'maternal_hypertension': 'Hipertensão materna',
    'abdominal_wall_assessment': 'Avaliação da parede abdominal',
    'hernia_investigation': 'Pesquisa de hérnia',
    'thyroid_assessment': 'Avaliação da tireoide',
    'palpable_nodule': 'Nódulo palpável',
    'thyroid_doppler_assessment': 'Avaliação da tireoide com Doppler',
    'female_pelvic_assessment': 'Avaliação da pelve feminina',
    'pelvic_pain': 'Dor pélvica',
    'abnormal_bleeding': 'Sangramento uterino anormal',
}
# The one value whose label depends on the report kind.
MATERNAL_DIABETES = {
    'ecocardiograma_fetal': 'Diabetes materno pré-gestacional ou diagnosticado no 1º trimestre',
    'obstetrico2_tri_doppler': 'Diabetes materno',
}

INDICATIONS = {
    'abdome_superior': ['upper_abdominal_assessment', 'pain', 'follow_up', 'other'],
    'abdome_total': ['complete_abdominal_assessment', 'pain', 'follow_up', 'other'],
    'aparelho_urinario': ['urinary_tract_assessment', 'urinary_symptoms', 'follow_up', 'other'],
    'doppler_obstetrico': [],
    'ecocardiograma_fetal': [
        'fetal_cardiac_assessment', 'abnormal_obstetric_screening', 'fetal_arrhythmia',
        'maternal_diabetes', 'maternal_anti_ro_la', 'family_history_chd',
        'fetal_extracardiac_or_genetic_anomaly', 'increased_nuchal_translucency',
        'monochorionic_pregnancy', 'known_cardiac_condition_follow_up', 'other'],
    'mamas': ['breast_assessment', 'palpable_abnormality', 'follow_up', 'other'],
    'morfologico1_tri': ['first_trimester_screening', 'increased_screening_risk',
                         'suspected_fetal_anomaly', 'follow_up', 'other'],
    'morfologico2_tri': ['second_trimester_anatomy', 'increased_screening_risk',
                         'suspected_fetal_anomaly', 'follow_up', 'other'],
    'obstetrico1_tri': ['dating_and_viability', 'bleeding_or_pain', 'pregnancy_location',
                        'follow_up', 'other'],
    'obstetrico2_tri': ['growth_and_vitality', 'size_date_discrepancy', 'reduced_fetal_movements',
                        'follow_up', 'other'],
    'morfologico3_tri': ['third_trimester_growth_and_anatomy', 'suspected_growth_disorder',
                         'placenta_or_fluid', 'follow_up', 'other'],
    'obstetrico2_tri_doppler': ['growth_and_hemodynamics', 'suspected_growth_restriction',
                                'maternal_hypertension', 'maternal_diabetes', 'follow_up', 'other'],
    'parede_abdominal': ['abdominal_wall_assessment', 'hernia_investigation', 'follow_up', 'other'],
    'tireoide': ['thyroid_assessment', 'palpable_nodule', 'follow_up', 'other'],
    'tireoide_com_doppler': ['thyroid_doppler_assessment', 'palpable_nodule', 'follow_up', 'other'],
    'transvaginal': ['female_pelvic_assessment', 'pelvic_pain', 'abnormal_bleeding', 'follow_up',
                     'other'],
}

LINEAR_KINDS = ('mamas', 'parede_abdominal', 'tireoide', 'tireoide_com_doppler')


def technique(kind):
    if kind in LINEAR_KINDS:
        return {'route': [], 'transducer': ['linear']}
    if kind == 'transvaginal':
        return {'route': ['transvaginal'], 'transducer': ['endocavitario']}
    return {'route': ['transabdominal'], 'transducer': ['convexo']}


def indication(kind):
    values = INDICATIONS[kind]
    if not values:
        return {'visible': False, 'required': False, 'label': 'Indicação clínica', 'help': '',
                'default_value': None, 'options': []}
    labels = dict(INDICATION_LABELS)
    if kind in MATERNAL_DIABETES:
        labels['maternal_diabetes'] = MATERNAL_DIABETES[kind]
    help_text = ('Selecione o motivo da avaliação cardíaca fetal.' if kind == 'ecocardiograma_fetal'
                 else 'Selecione a finalidade clínica do exame.')
    return {'visible': True, 'required': kind == 'ecocardiograma_fetal',
            'label': 'Indicação clínica', 'help': help_text, 'default_value': values[0],
            'options': [{'value': v, 'label': labels[v]} for v in values]}
