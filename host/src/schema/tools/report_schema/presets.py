"""The primary fields and the clinical defaults of each report kind."""

# The fields a new report of each kind shows even without a value, in order.
PRIMARY_FIELDS = {
    'abdome_superior': [
        'exam_date_iso_extracted', 'abdome_figado_status', 'veia_porta_mm',
        'abdome_vesicula_vias_status', 'coledoco_mm', 'abdome_pancreas_status',
        'abdome_baco_status', 'baco_maior_eixo_mm', 'baco_menor_eixo_mm',
    ],
    'abdome_total': [
        'exam_date_iso_extracted', 'abdome_figado_status', 'abdome_vesicula_vias_status',
        'abdome_pancreas_status', 'abdome_baco_status', 'rim_d_status', 'rim_e_status',
        'bexiga_status', 'vci_status', 'liquido_livre_status',
    ],
    'aparelho_urinario': [
        'exam_date_iso_extracted', 'rim_d_status', 'rim_d_comprimento_mm',
        'sistema_coletor_d_status', 'rim_e_status', 'rim_e_comprimento_mm',
        'sistema_coletor_e_status', 'bexiga_status', 'bexiga_volume_inicial_ml',
        'residuo_pos_miccional_ml',
    ],
    'doppler_obstetrico': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'ip_umbilical', 'umbilical_sampling_site', 'ip_acm',
        'doppler_indicacao', 'exame_obstetrico_referencia', 'bcf',
    ],
    'ecocardiograma_fetal': [
        'exam_date_iso_extracted', 'numero_fetos', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'atividade_cardiaca_status', 'bcf', 'bcf_unavailable_reason',
        'eco_ritmo_regularidade_status', 'eco_ritmo_relacao_av_status', 'eco_ritmo_metodo',
        'eco_situs_cardiovisceral_status', 'eco_posicao_cardiaca_status',
        'eco_derrame_pericardico_status', 'eco_conexoes_venosas_status',
        'eco_morfologia_atrial_status', 'eco_septo_atrial_status',
        'eco_conexao_atrioventricular_status', 'eco_ventriculos_status',
        'eco_conexao_ventriculoarterial_status', 'eco_valvas_atrioventriculares_status',
        'eco_valvas_semilunares_status', 'eco_septo_ventricular_status',
        'eco_grandes_arterias_status', 'eco_tres_vasos_traqueia_status', 'eco_arco_aortico_status',
        'eco_arco_ductal_status', 'eco_arterias_pulmonares_proximais_status',
        'eco_cor_cavas_status', 'eco_cor_forame_oval_status',
        'eco_cor_valvas_atrioventriculares_status', 'eco_cor_septo_ventricular_status',
        'eco_cor_valvas_semilunares_status', 'eco_cor_ducto_venoso_status',
        'eco_cor_veias_pulmonares_status', 'eco_cor_grandes_arterias_status',
        'eco_cor_arterias_pulmonares_status', 'eco_cor_arcos_status',
        'eco_doppler_valvas_atrioventriculares_status', 'eco_doppler_valvas_semilunares_status',
        'eco_doppler_ducto_venoso_status', 'eco_doppler_veia_umbilical_status',
        'eco_doppler_arteria_umbilical_status', 'eco_doppler_veias_pulmonares_status',
        'eco_doppler_grandes_arterias_status', 'eco_doppler_arco_ductal_status',
    ],
    'mamas': [
        'exam_date_iso_extracted', 'mamas_escopo', 'mama_d_status', 'mama_d_lesoes_status',
        'mama_e_status', 'mama_e_lesoes_status', 'mamas_axilas_status',
    ],
    'morfologico1_tri': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'bcf', 'crl', 'bpd', 'tn_mm', 'placenta_status',
        'morfologia_snc_status', 'morfologia_coracao_status', 'morfologia_abdome_status',
        'morfologia_trato_urinario_status', 'morfologia_extremidades_status',
        'morfologia_completude',
    ],
    'morfologico2_tri': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'bpd', 'hc', 'ac', 'fl', 'bcf', 'placenta_posicao',
        'mbv_mm', 'cordao_vasos', 'morfologia_snc_status', 'morfologia_face_status',
        'morfologia_torax_status', 'morfologia_coracao_status', 'morfologia_abdome_status',
        'morfologia_trato_urinario_status', 'morfologia_coluna_status',
        'morfologia_extremidades_status', 'morfologia_genitalia_status', 'morfologia_completude',
    ],
    'obstetrico1_tri': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'gs_mean_mm', 'ys_mm', 'crl', 'bcf',
    ],
    'obstetrico2_tri': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'bpd', 'hc', 'ac', 'fl', 'bcf', 'placenta_posicao',
        'mbv_mm', 'cordao_vasos',
    ],
    'morfologico3_tri': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'bpd', 'hc', 'ac', 'fl', 'bcf', 'placenta_posicao',
        'mbv_mm', 'cordao_vasos', 'morfologia_snc_status', 'morfologia_torax_status',
        'morfologia_coracao_status', 'morfologia_abdome_status',
        'morfologia_trato_urinario_status', 'morfologia_completude',
    ],
    'obstetrico2_tri_doppler': [
        'exam_date_iso_extracted', 'dating_source', 'dating_ultrasound_date_iso',
        'dating_ultrasound_ga_weeks', 'dating_ultrasound_ga_days', 'ga_weeks_extracted',
        'ga_days_extracted', 'numero_fetos', 'bpd', 'hc', 'ac', 'fl', 'ip_umbilical',
        'umbilical_sampling_site', 'bcf', 'placenta_posicao', 'mbv_mm', 'cordao_vasos',
    ],
    'parede_abdominal': [
        'exam_date_iso_extracted', 'parede_epigastrio_status', 'parede_umbilical_status',
        'parede_semilunar_d_status', 'parede_semilunar_e_status', 'parede_inguinal_d_status',
        'parede_inguinal_e_status', 'parede_hernia_status', 'parede_valsalva_status',
        'parede_ortostase_status',
    ],
    'tireoide': [
        'exam_date_iso_extracted', 'tireoide_lobo_d_longitudinal_mm',
        'tireoide_lobo_d_transversal_mm', 'tireoide_lobo_d_ap_mm',
        'tireoide_lobo_e_longitudinal_mm', 'tireoide_lobo_e_transversal_mm',
        'tireoide_lobo_e_ap_mm', 'tireoide_istmo_ap_mm', 'tireoide_parenquima_status',
        'tireoide_nodulos_status',
    ],
    'tireoide_com_doppler': [
        'exam_date_iso_extracted', 'tireoide_lobo_d_longitudinal_mm',
        'tireoide_lobo_d_transversal_mm', 'tireoide_lobo_d_ap_mm',
        'tireoide_lobo_e_longitudinal_mm', 'tireoide_lobo_e_transversal_mm',
        'tireoide_lobo_e_ap_mm', 'tireoide_istmo_ap_mm', 'tireoide_parenquima_status',
        'tireoide_nodulos_status', 'tireoide_vascularizacao_status', 'tireoide_psv_d_cm_s',
        'tireoide_psv_e_cm_s',
    ],
    'transvaginal': [
        'exam_date_iso_extracted', 'tv_utero_status', 'tv_utero_posicao',
        'tv_utero_longitudinal_mm', 'tv_utero_transversal_mm', 'tv_utero_ap_mm',
        'tv_endometrio_status', 'tv_endometrio_espessura_mm', 'tv_ovario_d_status',
        'tv_ovario_d_longitudinal_mm', 'tv_ovario_d_transversal_mm', 'tv_ovario_d_ap_mm',
        'tv_ovario_e_status', 'tv_ovario_e_longitudinal_mm', 'tv_ovario_e_transversal_mm',
        'tv_ovario_e_ap_mm', 'tv_anexos_status', 'tv_liquido_livre_status',
    ],
}

# Options preset in a new report: the status fields set to "normal", then the other presets.
NORMAL = 'normal'
_PRESETS = {
    'abdome_superior': (
        [
            'abdome_baco_status', 'abdome_figado_status', 'abdome_pancreas_status',
            'abdome_vesicula_vias_status',
        ],
        {
        },
    ),
    'abdome_total': (
        [
            'abdome_baco_status', 'abdome_figado_status', 'abdome_pancreas_status',
            'abdome_vesicula_vias_status', 'bexiga_status', 'rim_d_status', 'rim_e_status',
            'sistema_coletor_d_status', 'sistema_coletor_e_status', 'vci_status',
        ],
        {
            'liquido_livre_status': 'absent',
        },
    ),
    'aparelho_urinario': (
        [
            'bexiga_status', 'rim_d_status', 'rim_e_status', 'sistema_coletor_d_status',
            'sistema_coletor_e_status',
        ],
        {
        },
    ),
    'doppler_obstetrico': (
        [],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
        },
    ),
    'ecocardiograma_fetal': (
        [
            'eco_arco_aortico_status', 'eco_arco_ductal_status',
            'eco_arterias_pulmonares_proximais_status', 'eco_conexao_atrioventricular_status',
            'eco_conexao_ventriculoarterial_status', 'eco_conexoes_venosas_status',
            'eco_cor_arcos_status', 'eco_cor_arterias_pulmonares_status', 'eco_cor_cavas_status',
            'eco_cor_ducto_venoso_status', 'eco_cor_forame_oval_status',
            'eco_cor_grandes_arterias_status', 'eco_cor_septo_ventricular_status',
            'eco_cor_valvas_atrioventriculares_status', 'eco_cor_valvas_semilunares_status',
            'eco_cor_veias_pulmonares_status', 'eco_doppler_arco_ductal_status',
            'eco_doppler_arteria_umbilical_status', 'eco_doppler_ducto_venoso_status',
            'eco_doppler_grandes_arterias_status', 'eco_doppler_valvas_atrioventriculares_status',
            'eco_doppler_valvas_semilunares_status', 'eco_doppler_veia_umbilical_status',
            'eco_doppler_veias_pulmonares_status', 'eco_grandes_arterias_status',
            'eco_morfologia_atrial_status', 'eco_posicao_cardiaca_status',
            'eco_septo_atrial_status', 'eco_septo_ventricular_status',
            'eco_situs_cardiovisceral_status', 'eco_tres_vasos_traqueia_status',
            'eco_valvas_atrioventriculares_status', 'eco_valvas_semilunares_status',
            'eco_ventriculos_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
            'eco_derrame_pericardico_status': 'absent',
            'eco_ritmo_metodo': 'm_mode_and_pulsed_doppler',
            'eco_ritmo_regularidade_status': 'regular',
            'eco_ritmo_relacao_av_status': 'one_to_one',
        },
    ),
    'mamas': (
        [
            'mama_d_status', 'mama_e_status',
        ],
        {
            'mama_d_lesoes_status': 'absent',
            'mama_e_lesoes_status': 'absent',
            'mamas_escopo': 'bilateral',
        },
    ),
    'morfologico1_tri': (
        [
            'morfologia_abdome_status', 'morfologia_coracao_status',
            'morfologia_extremidades_status', 'morfologia_snc_status',
            'morfologia_trato_urinario_status', 'placenta_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'ccn_status': 'present',
            'dating_source': 'informed',
            'morfologia_completude': 'completo',
            'saco_gestacional_status': 'present',
            'vesicula_vitelina_status': 'present',
        },
    ),
    'morfologico2_tri': (
        [
            'cordao_status', 'liquido_amniotico_status', 'morfologia_abdome_status',
            'morfologia_coluna_status', 'morfologia_coracao_status',
            'morfologia_extremidades_status', 'morfologia_face_status',
            'morfologia_genitalia_status', 'morfologia_snc_status', 'morfologia_torax_status',
            'morfologia_trato_urinario_status', 'placenta_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
            'morfologia_completude': 'completo',
            'movimentos_fetais': 'Presentes',
            'tonus_fetal': 'Presentes',
        },
    ),
    'obstetrico1_tri': (
        [],
        {
            'atividade_cardiaca_status': 'present',
            'ccn_status': 'present',
            'dating_source': 'informed',
            'saco_gestacional_status': 'present',
            'vesicula_vitelina_status': 'present',
        },
    ),
    'obstetrico2_tri': (
        [
            'cordao_status', 'liquido_amniotico_status', 'placenta_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
            'movimentos_fetais': 'Presentes',
            'tonus_fetal': 'Presentes',
        },
    ),
    'morfologico3_tri': (
        [
            'cordao_status', 'liquido_amniotico_status', 'morfologia_abdome_status',
            'morfologia_coracao_status', 'morfologia_snc_status', 'morfologia_torax_status',
            'morfologia_trato_urinario_status', 'placenta_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
            'morfologia_completude': 'completo',
            'movimentos_fetais': 'Presentes',
            'tonus_fetal': 'Presentes',
        },
    ),
    'obstetrico2_tri_doppler': (
        [
            'cordao_status', 'liquido_amniotico_status', 'placenta_status',
        ],
        {
            'atividade_cardiaca_status': 'present',
            'dating_source': 'informed',
            'movimentos_fetais': 'Presentes',
            'tonus_fetal': 'Presentes',
        },
    ),
    'parede_abdominal': (
        [
            'parede_epigastrio_status', 'parede_inguinal_d_status', 'parede_inguinal_e_status',
            'parede_semilunar_d_status', 'parede_semilunar_e_status', 'parede_umbilical_status',
        ],
        {
            'parede_hernia_status': 'absent',
        },
    ),
    'tireoide': (
        [
            'tireoide_parenquima_status',
        ],
        {
            'tireoide_nodulos_status': 'absent',
        },
    ),
    'tireoide_com_doppler': (
        [
            'tireoide_parenquima_status', 'tireoide_vascularizacao_status',
        ],
        {
            'tireoide_nodulos_status': 'absent',
        },
    ),
    'transvaginal': (
        [
            'tv_anexos_status', 'tv_endometrio_status', 'tv_ovario_d_status', 'tv_ovario_e_status',
            'tv_utero_status',
        ],
        {
            'tv_liquido_livre_status': 'absent',
        },
    ),
}
CLINICAL_DEFAULTS = {
    kind: {**{key: NORMAL for key in normal}, **others} for kind, (normal, others) in _PRESETS.items()
}
