"""Labels, compact labels and help texts of the general-ultrasound fields: (label, compact, help)."""

FIELDS = {
    # Upper abdomen
    'abdome_figado_status': ('Fígado', None, 'Dimensões, contornos, ecotextura e lesões focais.'),
    'abdome_figado_achados': ('Achados hepáticos', None, None),
    'veia_porta_mm': ('Calibre da veia porta', 'V. porta', None),
    'hepatometria_d_mm': ('Hepatometria do lobo direito', None, None),
    'hepatometria_e_mm': ('Hepatometria do lobo esquerdo', None, None),
    'abdome_vesicula_vias_status': (
        'Vesícula biliar e vias biliares', 'Vesícula e vias',
        'Paredes, conteúdo da vesícula e calibre das vias biliares.'),
    'abdome_vesicula_vias_achados': ('Achados da vesícula e das vias biliares', None, None),
    'coledoco_mm': ('Calibre do colédoco', 'Colédoco', None),
    'abdome_pancreas_status': (
        'Pâncreas', None, 'Marque não visualizado quando a interposição gasosa impedir a avaliação.'),
    'abdome_pancreas_achados': ('Achados pancreáticos', None, None),
    'abdome_baco_status': ('Baço', None, None),
    'abdome_baco_achados': ('Achados esplênicos', None, None),
    'baco_maior_eixo_mm': ('Baço: maior eixo', 'Baço eixo maior', None),
    'baco_menor_eixo_mm': ('Baço: menor eixo', 'Baço eixo menor', None),
    # Urinary tract
    'rim_d_status': ('Rim direito', 'Rim D', 'Dimensões, contornos, parênquima e diferenciação corticomedular.'),
    'rim_d_comprimento_mm': ('Comprimento do rim direito', 'Rim D comp.', None),
    'rim_d_parenquima_mm': ('Espessura do parênquima do rim direito', 'Parênq. D', None),
    'rim_d_achados': ('Achados do rim direito', None, None),
    'sistema_coletor_d_status': (
        'Sistema coletor direito', 'Coletor D', 'Marque alterado na presença de dilatação ou cálculos.'),
    'rim_e_status': ('Rim esquerdo', 'Rim E', 'Dimensões, contornos, parênquima e diferenciação corticomedular.'),
    'rim_e_comprimento_mm': ('Comprimento do rim esquerdo', 'Rim E comp.', None),
    'rim_e_parenquima_mm': ('Espessura do parênquima do rim esquerdo', 'Parênq. E', None),
    'rim_e_achados': ('Achados do rim esquerdo', None, None),
    'sistema_coletor_e_status': (
        'Sistema coletor esquerdo', 'Coletor E', 'Marque alterado na presença de dilatação ou cálculos.'),
    'bexiga_status': ('Bexiga', None, 'Avaliada com repleção adequada: paredes e conteúdo.'),
    'bexiga_achados': ('Achados vesicais', None, None),
    'bexiga_volume_inicial_ml': ('Volume vesical pré-miccional', 'Vol. pré', None),
    'residuo_pos_miccional_ml': ('Resíduo pós-miccional', 'Resíduo', None),
    # Complete abdomen
    'vci_status': ('Veia cava inferior', 'VCI', None),
    'vci_achados': ('Achados da veia cava inferior', None, None),
    'liquido_livre_status': ('Líquido livre na cavidade', 'Líquido livre', None),
    'abdome_achados_adicionais': (
        'Achados abdominais adicionais', None,
        'Aorta, retroperitônio, alças e demais achados fora dos órgãos avaliados acima.'),
    # Thyroid
    'tireoide_lobo_d_longitudinal_mm': ('Lobo direito: longitudinal', None, None),
    'tireoide_lobo_d_transversal_mm': ('Lobo direito: transversal', None, None),
    'tireoide_lobo_d_ap_mm': ('Lobo direito: anteroposterior', None, None),
    'tireoide_lobo_e_longitudinal_mm': ('Lobo esquerdo: longitudinal', None, None),
    'tireoide_lobo_e_transversal_mm': ('Lobo esquerdo: transversal', None, None),
    'tireoide_lobo_e_ap_mm': ('Lobo esquerdo: anteroposterior', None, None),
    'tireoide_istmo_ap_mm': ('Istmo: anteroposterior', None, None),
    'tireoide_parenquima_status': (
        'Parênquima tireoidiano', 'Parênquima', 'Ecogenicidade e ecotextura do parênquima.'),
    'tireoide_parenquima_achados': ('Achados do parênquima', None, None),
    'tireoide_nodulos_status': (
        'Nódulos tireoidianos', 'Nódulos',
        'Descreva cada nódulo com localização, dimensões e classificação TI-RADS.'),
    'tireoide_nodulos_achados': ('Descrição dos nódulos', None, None),
    'tireoide_linfonodos_achados': ('Linfonodos cervicais', None, None),
    'tireoide_leito_cirurgico_achados': ('Leito cirúrgico', None, None),
    'tireoide_vascularizacao_status': (
        'Vascularização do parênquima', 'Vascularização', 'Padrão ao mapeamento com Doppler colorido.'),
    'tireoide_psv_d_cm_s': ('Velocidade sistólica da artéria tireoidiana inferior direita', 'VPS D', None),
    'tireoide_psv_e_cm_s': ('Velocidade sistólica da artéria tireoidiana inferior esquerda', 'VPS E', None),
    'tireoide_doppler_achados': ('Achados ao Doppler', None, None),
    'tireoide_doppler_nodular_achados': ('Vascularização nodular', None, None),
    # Breasts
    'mamas_escopo': ('Extensão do exame', 'Extensão', 'Mamas examinadas neste exame.'),
    'mama_d_status': ('Mama direita', 'Mama D', 'Pele, tecido fibroglandular e ductos.'),
    'mama_d_lesoes_status': (
        'Lesões na mama direita', 'Lesões D', 'Descreva as lesões com classificação BI-RADS.'),
    'mama_d_achados': ('Achados da mama direita', None, None),
    'mama_e_status': ('Mama esquerda', 'Mama E', 'Pele, tecido fibroglandular e ductos.'),
    'mama_e_lesoes_status': (
        'Lesões na mama esquerda', 'Lesões E', 'Descreva as lesões com classificação BI-RADS.'),
    'mama_e_achados': ('Achados da mama esquerda', None, None),
    'mamas_axilas_status': ('Regiões axilares', 'Axilas', None),
    'mamas_axilas_achados': ('Achados axilares', None, None),
    # Abdominal wall
    'parede_epigastrio_status': ('Região epigástrica', 'Epigástrio', None),
    'parede_umbilical_status': ('Região umbilical', 'Umbilical', None),
    'parede_semilunar_d_status': ('Linha semilunar direita', 'Semilunar D', None),
    'parede_semilunar_e_status': ('Linha semilunar esquerda', 'Semilunar E', None),
    'parede_inguinal_d_status': ('Região inguinal direita', 'Inguinal D', None),
    'parede_inguinal_e_status': ('Região inguinal esquerda', 'Inguinal E', None),
    'parede_hernia_status': (
        'Hérnias', None, 'Informe o conteúdo, o colo e a redutibilidade de cada hérnia.'),
    'parede_valsalva_status': (
        'Manobra de Valsalva', 'Valsalva', 'Avaliação dinâmica com aumento da pressão abdominal.'),
    'parede_ortostase_status': ('Avaliação em ortostase', 'Ortostase', None),
    'parede_hernia_achados': ('Descrição das hérnias', None, None),
    'parede_massa_achados': ('Massas e coleções da parede', None, None),
    'parede_diastase_achados': ('Diástase dos retos abdominais', None, None),
    # Female pelvis
    'tv_utero_status': ('Útero', None, 'Forma, contornos, miométrio e lesões focais.'),
    'tv_utero_posicao': (
        'Posição uterina', None, 'Por exemplo: anteversoflexão, retroversão, medioversão.'),
    'tv_utero_longitudinal_mm': ('Útero: longitudinal', None, None),
    'tv_utero_transversal_mm': ('Útero: transversal', None, None),
    'tv_utero_ap_mm': ('Útero: anteroposterior', None, None),
    'tv_utero_achados': ('Achados uterinos', None, None),
    'tv_endometrio_status': (
        'Endométrio', None, 'Considere a fase do ciclo ou o tempo de menopausa.'),
    'tv_endometrio_espessura_mm': ('Espessura endometrial', 'Endométrio esp.', None),
    'tv_endometrio_achados': ('Achados endometriais', None, None),
    'tv_ovario_d_status': ('Ovário direito', 'Ovário D', None),
    'tv_ovario_d_longitudinal_mm': ('Ovário direito: longitudinal', None, None),
    'tv_ovario_d_transversal_mm': ('Ovário direito: transversal', None, None),
    'tv_ovario_d_ap_mm': ('Ovário direito: anteroposterior', None, None),
    'tv_ovario_d_achados': ('Achados do ovário direito', None, None),
    'tv_ovario_e_status': ('Ovário esquerdo', 'Ovário E', None),
    'tv_ovario_e_longitudinal_mm': ('Ovário esquerdo: longitudinal', None, None),
    'tv_ovario_e_transversal_mm': ('Ovário esquerdo: transversal', None, None),
    'tv_ovario_e_ap_mm': ('Ovário esquerdo: anteroposterior', None, None),
    'tv_ovario_e_achados': ('Achados do ovário esquerdo', None, None),
    'tv_anexos_status': ('Regiões anexiais', 'Anexos', None),
    'tv_anexos_achados': ('Achados anexiais', None, None),
    'tv_liquido_livre_status': ('Líquido livre no fundo de saco', 'Líquido livre', None),
    'tv_liquido_livre_achados': ('Descrição do líquido livre', None, None),
}
