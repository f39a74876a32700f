"""Where each field of the report schema stands and how it is entered: groups, input kinds,
capture policies, units and option values."""

GROUP_FIELDS = [
    ('metadata', [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'lmp_iso_extracted',
        'ga_weeks_extracted', 'ga_days_extracted', 'numero_fetos',
    ]),
    ('biometry', [
        'bpd', 'bpd_unavailable_reason', 'hc', 'hc_unavailable_reason', 'ac',
        'ac_unavailable_reason', 'fl', 'fl_unavailable_reason',
    ]),
    ('first_trimester', [
        'gestacao_localizacao', 'gs_mean_mm', 'saco_gestacional_status', 'ys_mm',
        'vesicula_vitelina_status', 'crl', 'ccn_status', 'corionicidade', 'amnionicidade',
        'utero_anexos',
    ]),
    ('initial_biometry', [
        'bpd',
    ]),
    ('fmf_screening', [
        'tn_mm', 'osso_nasal_presente', 'osso_nasal_mm',
    ]),
    ('morph1_unavailable', [
        'crl_unavailable_reason', 'tn_unavailable_reason', 'bpd_unavailable_reason',
    ]),
    ('vitality_1tri', [
        'bcf', 'atividade_cardiaca_status', 'bcf_unavailable_reason',
    ]),
    ('vitality', [
        'bcf', 'atividade_cardiaca_status', 'bcf_unavailable_reason', 'movimentos_fetais',
        'movimentos_respiratorios', 'tonus_fetal',
    ]),
    ('presentation', [
        'situacao', 'apresentacao', 'dorso',
    ]),
    ('placenta', [
        'placenta_posicao', 'placenta_status', 'placenta_relacao_oi', 'placenta_grannum',
        'placenta_distancia_oi_mm', 'placenta_espessura_mm', 'placenta_textura', 'placenta',
    ]),
    ('amniotic_fluid', [
        'mbv_mm', 'ila', 'liquido_amniotico_status',
    ]),
    ('cord', [
        'cordao_vasos', 'cordao_status', 'cordao_insercao',
    ]),
    ('fetal_sex', [
        'sexo_fetal',
    ]),
    ('morphometry', [
        'cerebelo_tcd_mm', 'cisterna_magna_mm', 'atrio_ventricular_mm', 'umero_mm', 'tibia_mm',
        'radio_mm', 'ulna_mm', 'fibula_mm', 'prega_nucal_mm', 'pelve_renal_d_mm',
        'pelve_renal_e_mm', 'bladder_longitudinal_diameter_mm', 'cervix_length_mm',
    ]),
    ('morphometry_late', [
        'cerebelo_tcd_mm', 'cisterna_magna_mm', 'atrio_ventricular_mm', 'umero_mm', 'tibia_mm',
        'radio_mm', 'ulna_mm', 'fibula_mm', 'pelve_renal_d_mm', 'pelve_renal_e_mm',
        'bladder_longitudinal_diameter_mm', 'cervix_length_mm',
    ]),
    ('morphology_1tri', [
        'morfologia_snc', 'morfologia_snc_status', 'morfologia_face', 'morfologia_face_status',
        'morfologia_coracao', 'morfologia_coracao_status', 'morfologia_abdome',
        'morfologia_abdome_status', 'morfologia_trato_urinario',
        'morfologia_trato_urinario_status', 'morfologia_extremidades',
        'morfologia_extremidades_status', 'morfologia_completude', 'estruturas_nao_visualizadas',
    ]),
    ('basic_anatomy', [
        'morfologia_snc_status', 'morfologia_coracao_status', 'morfologia_torax_status',
        'morfologia_abdome_status', 'morfologia_trato_urinario_status',
        'estruturas_nao_visualizadas',
    ]),
    ('morphology', [
        'morfologia_snc', 'morfologia_snc_status', 'morfologia_face', 'morfologia_face_status',
        'morfologia_torax', 'morfologia_torax_status', 'morfologia_coracao',
        'morfologia_coracao_status', 'morfologia_coracao_4_camaras',
        'morfologia_coracao_vias_saida', 'morfologia_coracao_3vt', 'morfologia_abdome',
        'morfologia_abdome_status', 'morfologia_trato_urinario',
        'morfologia_trato_urinario_status', 'morfologia_coluna', 'morfologia_coluna_status',
        'morfologia_extremidades', 'morfologia_extremidades_status', 'morfologia_genitalia',
        'morfologia_genitalia_status', 'sexo_fetal', 'morfologia_completude',
        'estruturas_nao_visualizadas',
    ]),
    ('uterine_doppler', [
        'ip_uterina_d', 'ip_uterina_e', 'ir_uterina_d', 'ir_uterina_e', 'uterina_notch_d',
        'uterina_notch_e',
    ]),
    ('ductus_venosus', [
        'ip_ducto_venoso', 'ducto_onda_a',
    ]),
    ('full_doppler', [
        'ip_uterina_d', 'ip_uterina_e', 'ir_uterina_d', 'ir_uterina_e', 'uterina_notch_d',
        'uterina_notch_e', 'ip_umbilical', 'umbilical_sampling_site', 'ir_umbilical',
        'umbilical_fluxo', 'ip_acm', 'ir_acm', 'acm_psv', 'ip_ducto_venoso', 'ducto_onda_a',
    ]),
    ('umbilical_unavailable', [
        'ip_umbilical_unavailable_reason',
    ]),
    ('doppler_context', [
        'bcf', 'atividade_cardiaca_status', 'bcf_unavailable_reason', 'apresentacao',
    ]),
    ('limited_doppler', [
        'doppler_indicacao', 'exame_obstetrico_referencia', 'exame_obstetrico_referencia_status',
        'limitacoes_exame',
    ]),
    ('notes', [
        'observacoes',
    ]),
    ('general_metadata', [
        'exam_date_iso_extracted',
    ]),
    ('abdome_superior', [
        'abdome_figado_status', 'abdome_figado_achados', 'veia_porta_mm', 'hepatometria_d_mm',
        'hepatometria_e_mm', 'abdome_vesicula_vias_status', 'abdome_vesicula_vias_achados',
        'coledoco_mm', 'abdome_pancreas_status', 'abdome_pancreas_achados', 'abdome_baco_status',
        'abdome_baco_achados', 'baco_maior_eixo_mm', 'baco_menor_eixo_mm',
    ]),
    ('aparelho_urinario', [
        'rim_d_status', 'rim_d_comprimento_mm', 'rim_d_parenquima_mm', 'rim_d_achados',
        'sistema_coletor_d_status', 'rim_e_status', 'rim_e_comprimento_mm',
        'rim_e_parenquima_mm', 'rim_e_achados', 'sistema_coletor_e_status', 'bexiga_status',
        'bexiga_achados',
    ]),
    ('miccao', [
        'bexiga_volume_inicial_ml', 'residuo_pos_miccional_ml',
    ]),
    ('abdome_total_complementos', [
        'vci_status', 'vci_achados', 'liquido_livre_status', 'abdome_achados_adicionais',
    ]),
    ('tireoide', [
        'tireoide_lobo_d_longitudinal_mm', 'tireoide_lobo_d_transversal_mm',
        'tireoide_lobo_d_ap_mm', 'tireoide_lobo_e_longitudinal_mm',
        'tireoide_lobo_e_transversal_mm', 'tireoide_lobo_e_ap_mm', 'tireoide_istmo_ap_mm',
        'tireoide_parenquima_status', 'tireoide_parenquima_achados', 'tireoide_nodulos_status',
        'tireoide_nodulos_achados', 'tireoide_linfonodos_achados',
        'tireoide_leito_cirurgico_achados',
    ]),
    ('tireoide_doppler', [
        'tireoide_vascularizacao_status', 'tireoide_psv_d_cm_s', 'tireoide_psv_e_cm_s',
        'tireoide_doppler_achados', 'tireoide_doppler_nodular_achados',
    ]),
    ('mamas', [
        'mamas_escopo', 'mama_d_status', 'mama_d_lesoes_status', 'mama_d_achados',
        'mama_e_status', 'mama_e_lesoes_status', 'mama_e_achados', 'mamas_axilas_status',
        'mamas_axilas_achados',
    ]),
    ('parede_abdominal', [
        'parede_epigastrio_status', 'parede_umbilical_status', 'parede_semilunar_d_status',
        'parede_semilunar_e_status', 'parede_inguinal_d_status', 'parede_inguinal_e_status',
        'parede_hernia_status', 'parede_valsalva_status', 'parede_ortostase_status',
        'parede_hernia_achados', 'parede_massa_achados', 'parede_diastase_achados',
    ]),
    ('transvaginal', [
        'tv_utero_status', 'tv_utero_posicao', 'tv_utero_longitudinal_mm',
        'tv_utero_transversal_mm', 'tv_utero_ap_mm', 'tv_utero_achados', 'tv_endometrio_status',
        'tv_endometrio_espessura_mm', 'tv_endometrio_achados', 'tv_ovario_d_status',
        'tv_ovario_d_longitudinal_mm', 'tv_ovario_d_transversal_mm', 'tv_ovario_d_ap_mm',
        'tv_ovario_d_achados', 'tv_ovario_e_status', 'tv_ovario_e_longitudinal_mm',
        'tv_ovario_e_transversal_mm', 'tv_ovario_e_ap_mm', 'tv_ovario_e_achados',
        'tv_anexos_status', 'tv_anexos_achados', 'tv_liquido_livre_status',
        'tv_liquido_livre_achados',
    ]),
    ('general_documents', [
        'limitacoes_exame', 'observacoes',
    ]),
    ('echo_metadata', [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos',
    ]),
    ('echo_vitality', [
        'atividade_cardiaca_status', 'bcf', 'bcf_unavailable_reason',
    ]),
    ('echo_rhythm', [
        'eco_ritmo_regularidade_status', 'eco_ritmo_relacao_av_status',
        'eco_ritmo_relacao_av_other', 'eco_ritmo_metodo', 'eco_ritmo_metodo_other',
        'eco_ritmo_frequencia_atrial_bpm', 'eco_ritmo_frequencia_atrial_unavailable_reason',
        'eco_ritmo_extrassistoles_tipo', 'eco_ritmo_extrassistoles_conducao_status',
        'eco_ritmo_extrassistoles_padrao', 'eco_ritmo_sustentacao_status', 'eco_ritmo_mecanismo',
        'eco_ritmo_mecanismo_other', 'eco_ritmo_observacoes',
    ]),
    ('echo_measurements', [
        'eco_indice_cardiotoracico', 'eco_anel_mitral_mm', 'eco_anel_tricuspide_mm',
        'eco_anel_aortico_mm', 'eco_anel_pulmonar_mm',
    ]),
    ('echo_2d', [
        'eco_situs_cardiovisceral_status', 'eco_posicao_cardiaca_status',
        'eco_derrame_pericardico_status', 'eco_conexoes_venosas_status',
        'eco_morfologia_atrial_status', 'eco_septo_atrial_status',
        'eco_conexao_atrioventricular_status', 'eco_ventriculos_status',
        'eco_conexao_ventriculoarterial_status', 'eco_valvas_atrioventriculares_status',
        'eco_valvas_semilunares_status', 'eco_septo_ventricular_status',
        'eco_grandes_arterias_status', 'eco_tres_vasos_traqueia_status',
        'eco_arco_aortico_status', 'eco_arco_ductal_status',
        'eco_arterias_pulmonares_proximais_status',
    ]),
    ('echo_color', [
        'eco_cor_cavas_status', 'eco_cor_forame_oval_status',
        'eco_cor_valvas_atrioventriculares_status', 'eco_cor_septo_ventricular_status',
        'eco_cor_valvas_semilunares_status', 'eco_cor_ducto_venoso_status',
        'eco_cor_veias_pulmonares_status', 'eco_cor_grandes_arterias_status',
        'eco_cor_arterias_pulmonares_status', 'eco_cor_arcos_status',
    ]),
    ('echo_pw', [
        'eco_doppler_valvas_atrioventriculares_status', 'eco_doppler_valvas_semilunares_status',
        'eco_doppler_ducto_venoso_status', 'eco_doppler_veia_umbilical_status',
        'eco_doppler_arteria_umbilical_status', 'eco_doppler_veias_pulmonares_status',
        'eco_doppler_grandes_arterias_status', 'eco_doppler_arco_ductal_status',
    ]),
    ('echo_function', [
        'eco_funcao_sistolica_biventricular_status',
    ]),
    ('echo_interpretation', [
        'eco_achados', 'eco_limitacoes', 'eco_recomendacoes',
    ]),
]

INPUT_BOOLEAN = [
    'osso_nasal_presente',
]
INPUT_DATE = [
    'exam_date_iso_extracted', 'dating_ultrasound_date_iso', 'lmp_iso_extracted',
]
INPUT_INTEGER = [
    'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
    'ga_days_extracted', 'numero_fetos', 'placenta_grannum', 'cordao_vasos',
]
INPUT_TEXT = [
    'gestacao_localizacao', 'corionicidade', 'amnionicidade', 'dorso', 'placenta_textura',
    'placenta', 'sexo_fetal', 'exame_obstetrico_referencia', 'tv_utero_posicao',
    'eco_ritmo_relacao_av_other', 'eco_ritmo_metodo_other', 'eco_ritmo_mecanismo_other',
]
INPUT_LONG_TEXT = [
    'utero_anexos', 'morfologia_snc', 'morfologia_face', 'morfologia_coracao',
    'morfologia_abdome', 'morfologia_trato_urinario', 'morfologia_extremidades',
    'estruturas_nao_visualizadas', 'morfologia_torax', 'morfologia_coracao_4_camaras',
    'morfologia_coracao_vias_saida', 'morfologia_coracao_3vt', 'morfologia_coluna',
    'morfologia_genitalia', 'doppler_indicacao', 'limitacoes_exame', 'observacoes',
    'abdome_figado_achados', 'abdome_vesicula_vias_achados', 'abdome_pancreas_achados',
    'abdome_baco_achados', 'rim_d_achados', 'rim_e_achados', 'bexiga_achados', 'vci_achados',
    'abdome_achados_adicionais', 'tireoide_parenquima_achados', 'tireoide_nodulos_achados',
    'tireoide_linfonodos_achados', 'tireoide_leito_cirurgico_achados',
    'tireoide_doppler_achados', 'tireoide_doppler_nodular_achados', 'mama_d_achados',
    'mama_e_achados', 'mamas_axilas_achados', 'parede_hernia_achados', 'parede_massa_achados',
    'parede_diastase_achados', 'tv_utero_achados', 'tv_endometrio_achados',
    'tv_ovario_d_achados', 'tv_ovario_e_achados', 'tv_anexos_achados',
    'tv_liquido_livre_achados', 'eco_ritmo_observacoes', 'eco_achados', 'eco_limitacoes',
    'eco_recomendacoes',
]
INPUT_DECIMAL = [
    'bpd', 'hc', 'ac', 'fl', 'gs_mean_mm', 'ys_mm', 'crl', 'tn_mm', 'osso_nasal_mm', 'bcf',
    'placenta_distancia_oi_mm', 'placenta_espessura_mm', 'mbv_mm', 'ila', 'cerebelo_tcd_mm',
    'cisterna_magna_mm', 'atrio_ventricular_mm', 'umero_mm', 'tibia_mm', 'radio_mm', 'ulna_mm',
    'fibula_mm', 'prega_nucal_mm', 'pelve_renal_d_mm', 'pelve_renal_e_mm',
    'bladder_longitudinal_diameter_mm', 'cervix_length_mm', 'ip_uterina_d', 'ip_uterina_e',
    'ir_uterina_d', 'ir_uterina_e', 'ip_ducto_venoso', 'ip_umbilical', 'ir_umbilical', 'ip_acm',
    'ir_acm', 'acm_psv', 'veia_porta_mm', 'hepatometria_d_mm', 'hepatometria_e_mm',
    'coledoco_mm', 'baco_maior_eixo_mm', 'baco_menor_eixo_mm', 'rim_d_comprimento_mm',
    'rim_d_parenquima_mm', 'rim_e_comprimento_mm', 'rim_e_parenquima_mm',
    'bexiga_volume_inicial_ml', 'residuo_pos_miccional_ml', 'tireoide_lobo_d_longitudinal_mm',
    'tireoide_lobo_d_transversal_mm', 'tireoide_lobo_d_ap_mm', 'tireoide_lobo_e_longitudinal_mm',
    'tireoide_lobo_e_transversal_mm', 'tireoide_lobo_e_ap_mm', 'tireoide_istmo_ap_mm',
    'tireoide_psv_d_cm_s', 'tireoide_psv_e_cm_s', 'tv_utero_longitudinal_mm',
    'tv_utero_transversal_mm', 'tv_utero_ap_mm', 'tv_endometrio_espessura_mm',
    'tv_ovario_d_longitudinal_mm', 'tv_ovario_d_transversal_mm', 'tv_ovario_d_ap_mm',
    'tv_ovario_e_longitudinal_mm', 'tv_ovario_e_transversal_mm', 'tv_ovario_e_ap_mm',
    'eco_ritmo_frequencia_atrial_bpm', 'eco_indice_cardiotoracico', 'eco_anel_mitral_mm',
    'eco_anel_tricuspide_mm', 'eco_anel_aortico_mm', 'eco_anel_pulmonar_mm',
]
MANUAL_ONLY = [
    'dating_source', 'dating_ultrasound_date_iso', 'dating_ultrasound_ga_weeks',
    'dating_ultrasound_ga_days', 'bpd_unavailable_reason', 'hc_unavailable_reason',
    'ac_unavailable_reason', 'fl_unavailable_reason', 'crl_unavailable_reason',
    'tn_unavailable_reason', 'bcf_unavailable_reason', 'ip_umbilical_unavailable_reason',
    'exame_obstetrico_referencia_status', 'parede_valsalva_status', 'parede_ortostase_status',
    'eco_ritmo_regularidade_status', 'eco_ritmo_relacao_av_status', 'eco_ritmo_relacao_av_other',
    'eco_ritmo_metodo', 'eco_ritmo_metodo_other', 'eco_ritmo_frequencia_atrial_bpm',
    'eco_ritmo_frequencia_atrial_unavailable_reason', 'eco_ritmo_extrassistoles_tipo',
    'eco_ritmo_extrassistoles_conducao_status', 'eco_ritmo_extrassistoles_padrao',
    'eco_ritmo_sustentacao_status', 'eco_ritmo_mecanismo', 'eco_ritmo_mecanismo_other',
    'eco_ritmo_observacoes', 'eco_situs_cardiovisceral_status', 'eco_posicao_cardiaca_status',
    'eco_derrame_pericardico_status', 'eco_conexoes_venosas_status',
    'eco_morfologia_atrial_status', 'eco_septo_atrial_status',
    'eco_conexao_atrioventricular_status', 'eco_ventriculos_status',
    'eco_conexao_ventriculoarterial_status', 'eco_valvas_atrioventriculares_status',
    'eco_valvas_semilunares_status', 'eco_septo_ventricular_status',
    'eco_grandes_arterias_status', 'eco_tres_vasos_traqueia_status', 'eco_arco_aortico_status',
    'eco_arco_ductal_status', 'eco_arterias_pulmonares_proximais_status', 'eco_cor_cavas_status',
    'eco_cor_forame_oval_status', 'eco_cor_valvas_atrioventriculares_status',
    'eco_cor_septo_ventricular_status', 'eco_cor_valvas_semilunares_status',
    'eco_cor_ducto_venoso_status', 'eco_cor_veias_pulmonares_status',
    'eco_cor_grandes_arterias_status', 'eco_cor_arterias_pulmonares_status',
    'eco_cor_arcos_status', 'eco_doppler_valvas_atrioventriculares_status',
    'eco_doppler_valvas_semilunares_status', 'eco_doppler_ducto_venoso_status',
    'eco_doppler_veia_umbilical_status', 'eco_doppler_arteria_umbilical_status',
    'eco_doppler_veias_pulmonares_status', 'eco_doppler_grandes_arterias_status',
    'eco_doppler_arco_ductal_status', 'eco_funcao_sistolica_biventricular_status', 'eco_achados',
    'eco_limitacoes', 'eco_recomendacoes',
]
UNIT_MM = [
    'bpd', 'hc', 'ac', 'fl', 'gs_mean_mm', 'ys_mm', 'crl', 'tn_mm', 'osso_nasal_mm',
    'placenta_distancia_oi_mm', 'placenta_espessura_mm', 'mbv_mm', 'ila', 'cerebelo_tcd_mm',
    'cisterna_magna_mm', 'atrio_ventricular_mm', 'umero_mm', 'tibia_mm', 'radio_mm', 'ulna_mm',
    'fibula_mm', 'prega_nucal_mm', 'pelve_renal_d_mm', 'pelve_renal_e_mm',
    'bladder_longitudinal_diameter_mm', 'cervix_length_mm', 'veia_porta_mm', 'hepatometria_d_mm',
    'hepatometria_e_mm', 'coledoco_mm', 'baco_maior_eixo_mm', 'baco_menor_eixo_mm',
    'rim_d_comprimento_mm', 'rim_d_parenquima_mm', 'rim_e_comprimento_mm', 'rim_e_parenquima_mm',
    'tireoide_lobo_d_longitudinal_mm', 'tireoide_lobo_d_transversal_mm', 'tireoide_lobo_d_ap_mm',
    'tireoide_lobo_e_longitudinal_mm', 'tireoide_lobo_e_transversal_mm', 'tireoide_lobo_e_ap_mm',
    'tireoide_istmo_ap_mm', 'tv_utero_longitudinal_mm', 'tv_utero_transversal_mm',
    'tv_utero_ap_mm', 'tv_endometrio_espessura_mm', 'tv_ovario_d_longitudinal_mm',
    'tv_ovario_d_transversal_mm', 'tv_ovario_d_ap_mm', 'tv_ovario_e_longitudinal_mm',
    'tv_ovario_e_transversal_mm', 'tv_ovario_e_ap_mm', 'eco_anel_mitral_mm',
    'eco_anel_tricuspide_mm', 'eco_anel_aortico_mm', 'eco_anel_pulmonar_mm',
]
UNIT_CM_S = ['acm_psv', 'tireoide_psv_d_cm_s', 'tireoide_psv_e_cm_s']
UNIT_BPM = ['bcf', 'eco_ritmo_frequencia_atrial_bpm']
UNIT_ML = ['bexiga_volume_inicial_ml', 'residuo_pos_miccional_ml']
UNIT_SEM = [
    'dating_ultrasound_ga_weeks', 'ga_weeks_extracted',
]
UNIT_D = [
    'dating_ultrasound_ga_days', 'ga_days_extracted',
]

SHARED_OPTION_LISTS = [
    (['normal', 'altered', 'not_visualized', 'not_evaluated'], [
        'placenta_status', 'liquido_amniotico_status', 'cordao_status', 'morfologia_snc_status',
        'morfologia_face_status', 'morfologia_coracao_status', 'morfologia_abdome_status',
        'morfologia_trato_urinario_status', 'morfologia_extremidades_status',
        'morfologia_torax_status', 'morfologia_coluna_status', 'morfologia_genitalia_status',
        'abdome_figado_status', 'abdome_vesicula_vias_status', 'abdome_pancreas_status',
        'abdome_baco_status', 'rim_d_status', 'sistema_coletor_d_status', 'rim_e_status',
        'sistema_coletor_e_status', 'bexiga_status', 'vci_status', 'tireoide_parenquima_status',
        'tireoide_vascularizacao_status', 'mama_d_status', 'mama_e_status',
        'mamas_axilas_status', 'parede_epigastrio_status', 'parede_umbilical_status',
        'parede_semilunar_d_status', 'parede_semilunar_e_status', 'parede_inguinal_d_status',
        'parede_inguinal_e_status', 'tv_utero_status', 'tv_endometrio_status',
        'tv_ovario_d_status', 'tv_ovario_e_status', 'tv_anexos_status',
        'eco_situs_cardiovisceral_status', 'eco_posicao_cardiaca_status',
        'eco_conexoes_venosas_status', 'eco_morfologia_atrial_status', 'eco_septo_atrial_status',
        'eco_conexao_atrioventricular_status', 'eco_ventriculos_status',
        'eco_conexao_ventriculoarterial_status', 'eco_valvas_atrioventriculares_status',
        'eco_valvas_semilunares_status', 'eco_septo_ventricular_status',
        'eco_grandes_arterias_status', 'eco_tres_vasos_traqueia_status',
        'eco_arco_aortico_status', 'eco_arco_ductal_status',
        'eco_arterias_pulmonares_proximais_status', 'eco_cor_cavas_status',
        'eco_cor_forame_oval_status', 'eco_cor_valvas_atrioventriculares_status',
        'eco_cor_septo_ventricular_status', 'eco_cor_valvas_semilunares_status',
        'eco_cor_ducto_venoso_status', 'eco_cor_veias_pulmonares_status',
        'eco_cor_grandes_arterias_status', 'eco_cor_arterias_pulmonares_status',
        'eco_cor_arcos_status', 'eco_doppler_valvas_atrioventriculares_status',
        'eco_doppler_valvas_semilunares_status', 'eco_doppler_ducto_venoso_status',
        'eco_doppler_veia_umbilical_status', 'eco_doppler_arteria_umbilical_status',
        'eco_doppler_veias_pulmonares_status', 'eco_doppler_grandes_arterias_status',
        'eco_doppler_arco_ductal_status',
    ]),
    (['present', 'absent', 'not_evaluated'], [
        'atividade_cardiaca_status', 'liquido_livre_status', 'tireoide_nodulos_status',
        'mama_d_lesoes_status', 'mama_e_lesoes_status', 'parede_hernia_status',
        'tv_liquido_livre_status',
    ]),
    (['technical_not_obtained', 'not_performed'], [
        'bpd_unavailable_reason', 'hc_unavailable_reason', 'ac_unavailable_reason',
        'fl_unavailable_reason', 'crl_unavailable_reason',
    ]),
    (['present', 'absent', 'not_visualized', 'not_evaluated'], [
        'saco_gestacional_status', 'vesicula_vitelina_status', 'ccn_status',
    ]),
    (['technical_not_obtained'], [
        'bcf_unavailable_reason', 'ip_umbilical_unavailable_reason',
        'eco_ritmo_frequencia_atrial_unavailable_reason',
    ]),
    (['Presentes', 'Ausentes'], [
        'movimentos_fetais', 'movimentos_respiratorios',
    ]),
    (['presente', 'ausente'], [
        'uterina_notch_d', 'uterina_notch_e',
    ]),
    (['performed', 'not_performed', 'not_applicable'], [
        'parede_valsalva_status', 'parede_ortostase_status',
    ]),
]

OWN_OPTION_LISTS = {
    'dating_source': ['informed', 'previous_ultrasound'],
    'tn_unavailable_reason': ['technical_not_obtained', 'not_performed', 'outside_applicability', 'patient_declined'],
    'tonus_fetal': ['Presentes', 'Diminuídos', 'Ausentes'],
    'situacao': ['longitudinal', 'transversa', 'oblíqua'],
    'apresentacao': ['cefálica', 'pélvica', 'transversa'],
    'placenta_posicao': ['anterior', 'posterior', 'fúndica', 'lateral direita', 'lateral esquerda', 'prévia', 'baixa'],
    'placenta_relacao_oi': ['covers', 'reaches', 'does_not_reach', 'unknown'],
    'cordao_insercao': ['central', 'marginal', 'velamentosa'],
    'morfologia_completude': ['completo', 'incompleto', 'alterado'],
    'ducto_onda_a': ['positiva', 'ausente', 'reversa'],
    'umbilical_sampling_site': ['alca_livre', 'insercao_placentaria', 'insercao_fetal'],
    'umbilical_fluxo': ['normal', 'ausente', 'reverso'],
    'exame_obstetrico_referencia_status': ['not_provided'],
    'mamas_escopo': ['bilateral', 'right', 'left'],
    'eco_ritmo_regularidade_status': ['regular', 'irregular', 'not_evaluated'],
    'eco_ritmo_relacao_av_status': ['one_to_one', 'two_to_one', 'three_to_one', 'four_to_one', 'variable', 'av_dissociation', 'other', 'not_evaluated'],
    'eco_ritmo_metodo': ['m_mode', 'color_m_mode', 'pulsed_doppler', 'm_mode_and_pulsed_doppler', 'two_dimensional', 'other'],
    'eco_ritmo_extrassistoles_tipo': ['supraventricular', 'ventricular', 'undetermined'],
    'eco_ritmo_extrassistoles_conducao_status': ['conducted', 'blocked', 'both', 'undetermined'],
    'eco_ritmo_extrassistoles_padrao': ['isolated', 'bigeminy', 'trigeminy', 'one_in_three_to_five', 'salvos', 'undetermined'],
    'eco_ritmo_sustentacao_status': ['intermittent', 'sustained', 'undetermined'],
    'eco_ritmo_mecanismo': ['extrasystoles', 'sinus_bradycardia', 'low_atrial_rhythm', 'blocked_supraventricular_bigeminy', 'first_degree_av_block', 'second_degree_av_block', 'complete_av_block', 'sinus_tachycardia', 'supraventricular_tachycardia', 'atrial_flutter', 'ventricular_tachycardia', 'undetermined', 'other'],
    'eco_derrame_pericardico_status': ['absent', 'thin_lamina_le_2mm', 'present', 'not_visualized', 'not_evaluated'],
    'eco_funcao_sistolica_biventricular_status': ['normal', 'altered', 'not_evaluated'],
}

# id, title, symbol, in document order.
GROUP_HEADS = [
    ('metadata', 'Datação', 'calendar'),
    ('biometry', 'Biometria fetal', 'ruler'),
    ('first_trimester', 'Estruturas gestacionais', 'circle.dotted'),
    ('initial_biometry', 'Biometria e anatomia inicial', 'figure.child'),
    ('fmf_screening', 'Rastreio FMF', 'target'),
    ('morph1_unavailable', 'Medidas não obtidas', 'exclamationmark.bubble'),
    ('vitality_1tri', 'Vitalidade', 'heart'),
    ('vitality', 'Vitalidade', 'heart'),
    ('presentation', 'Estática fetal', 'arrow.up.and.down.and.arrow.left.and.right'),
    ('placenta', 'Placenta', 'circle.hexagongrid'),
    ('amniotic_fluid', 'Líquido amniótico', 'drop'),
    ('cord', 'Cordão umbilical', 'point.topleft.down.to.point.bottomright.curvepath'),
    ('fetal_sex', 'Sexo fetal aparente', 'figure.child'),
    ('morphometry', 'Medidas morfológicas', 'ruler.fill'),
    ('morphometry_late', 'Medidas morfológicas tardias', 'ruler.fill'),
    ('morphology_1tri', 'Avaliação anatômica inicial', 'list.bullet.clipboard'),
    ('basic_anatomy', 'Avaliação anatômica básica', 'list.bullet.clipboard'),
    ('morphology', 'Avaliação morfológica', 'list.bullet.clipboard'),
    ('uterine_doppler', 'Doppler das artérias uterinas', 'waveform.path.ecg'),
    ('ductus_venosus', 'Doppler do ducto venoso', 'waveform.path.ecg'),
    ('full_doppler', 'Doppler', 'waveform.path.ecg'),
    ('umbilical_unavailable', 'Doppler umbilical não obtido', 'exclamationmark.bubble'),
    ('doppler_context', 'Vitalidade e apresentação', 'heart'),
    ('limited_doppler', 'Indicação e exame de referência', 'doc.text.magnifyingglass'),
    ('notes', 'Observações', 'text.alignleft'),
    ('general_metadata', 'Dados do exame', 'calendar'),
    ('abdome_superior', 'Abdome superior', 'cross.case'),
    ('aparelho_urinario', 'Aparelho urinário', 'drop'),
    ('miccao', 'Avaliação miccional', 'drop.degreesign'),
    ('abdome_total_complementos', 'Complementos do abdome total', 'list.bullet.clipboard'),
    ('tireoide', 'Tireoide', 'waveform'),
    ('tireoide_doppler', 'Doppler da tireoide', 'waveform.path.ecg'),
    ('mamas', 'Mamas', 'figure.arms.open'),
    ('parede_abdominal', 'Parede abdominal', 'square.grid.3x3'),
    ('transvaginal', 'Pelve feminina', 'circle.hexagongrid'),
    ('general_documents', 'Documentação complementar', 'text.alignleft'),
    ('echo_metadata', 'Dados do exame', 'calendar'),
    ('echo_vitality', 'Atividade e frequência', 'heart'),
    ('echo_rhythm', 'Ritmo cardíaco fetal', 'waveform.path.ecg'),
    ('echo_measurements', 'Medidas cardíacas opcionais', 'ruler'),
    ('echo_2d', 'Avaliação bidimensional', 'heart.text.square'),
    ('echo_color', 'Mapeamento de fluxo em cores', 'waveform.path.ecg'),
    ('echo_pw', 'Doppler pulsátil', 'waveform.path.ecg'),
    ('echo_function', 'Avaliação funcional', 'waveform.path.ecg'),
    ('echo_interpretation', 'Interpretação', 'doc.text'),
]
