"""Labels, compact labels and help texts of the obstetric fields: (label, compact, help)."""

FIELDS = {
    # Dating
    'exam_date_iso_extracted': (
        'Data do exame', 'Data exame',
        'Data em que o exame foi realizado; não pode ser posterior a hoje.'),
    'dating_source': (
        'Origem da datação', 'Datação',
        'Indique se a idade gestacional foi informada (DUM ou IG do pedido) ou se vem de um '
        'ultrassom anterior.'),
    'dating_ultrasound_date_iso': (
        'Data do ultrassom de datação', None, 'Data do exame anterior que estabeleceu a idade gestacional.'),
    'dating_ultrasound_ga_weeks': (
        'IG no ultrassom de datação (semanas)', 'IG USG (sem)',
        'Semanas completas de idade gestacional registradas no ultrassom de datação.'),
    'dating_ultrasound_ga_days': ('IG no ultrassom de datação (dias)', 'IG USG (d)', None),
    'lmp_iso_extracted': ('Data da última menstruação (DUM)', 'DUM', None),
    'ga_weeks_extracted': (
        'Idade gestacional (semanas)', 'IG (sem)',
        'Semanas completas de idade gestacional na data do exame.'),
    'ga_days_extracted': ('Idade gestacional (dias)', 'IG (d)', None),
    'numero_fetos': ('Número de fetos', None, None),
    # Biometry
    'bpd': ('Diâmetro biparietal', 'DBP', None),
    'bpd_unavailable_reason': (
        'Motivo para diâmetro biparietal não obtido', 'Motivo DBP',
        'Informe por que o DBP não foi medido.'),
    'hc': ('Circunferência cefálica', 'CC', None),
    'hc_unavailable_reason': (
        'Motivo para circunferência cefálica não obtida', 'Motivo CC',
        'Informe por que a CC não foi medida.'),
    'ac': ('Circunferência abdominal', 'CA', None),
    'ac_unavailable_reason': (
        'Motivo para circunferência abdominal não obtida', 'Motivo CA',
        'Informe por que a CA não foi medida.'),
    'fl': ('Comprimento do fêmur', 'CF', None),
    'fl_unavailable_reason': (
        'Motivo para comprimento do fêmur não obtido', 'Motivo CF',
        'Informe por que o CF não foi medido.'),
    # Gestational structures
    'gestacao_localizacao': (
        'Localização da gestação', None,
        'Tópica (intrauterina) ou a localização ectópica observada.'),
    'gs_mean_mm': ('Diâmetro médio do saco gestacional', 'DMSG', None),
    'saco_gestacional_status': (
        'Saco gestacional', 'Saco gestacional',
        'Presença do saco gestacional na cavidade uterina.'),
    'ys_mm': ('Diâmetro da vesícula vitelina', 'VV', None),
    'vesicula_vitelina_status': (
        'Vesícula vitelina', 'Vesícula vitelina',
        'Presença da vesícula vitelina no saco gestacional.'),
    'crl': ('Comprimento cabeça-nádega', 'CCN', None),
    'ccn_status': (
        'Embrião/feto mensurável (CCN)', 'Embrião',
        'Indique se há embrião ou feto em que o CCN possa ser medido.'),
    'corionicidade': ('Corionicidade', None, None),
    'amnionicidade': ('Amnionicidade', None, None),
    'utero_anexos': ('Útero e anexos', None, None),
    # First-trimester screening
    'tn_mm': ('Translucência nucal', 'TN', None),
    'osso_nasal_presente': (
        'Osso nasal', 'Osso nasal',
        'Avaliado em corte sagital médio, com ângulo de insonação adequado.'),
    'osso_nasal_mm': ('Comprimento do osso nasal', 'ON', None),
    'crl_unavailable_reason': (
        'Motivo para CCN não obtido', 'Motivo CCN', 'Informe por que o CCN não foi medido.'),
    'tn_unavailable_reason': (
        'Motivo para translucência nucal não obtida', 'Motivo TN',
        'A TN é medida com CCN entre 45 e 84 mm.'),
    # Vitality
    'bcf': ('Frequência cardíaca fetal', 'BCF', None),
    'atividade_cardiaca_status': (
        'Atividade cardíaca', 'Atividade cardíaca',
        'Presença de batimentos cardíacos fetais ao exame.'),
    'bcf_unavailable_reason': (
        'Motivo para frequência cardíaca não obtida', 'Motivo BCF',
        'Informe por que a frequência cardíaca não foi registrada.'),
    'movimentos_fetais': ('Movimentos fetais', 'Movimentos', None),
    'movimentos_respiratorios': ('Movimentos respiratórios', 'Mov. respiratórios', None),
    'tonus_fetal': ('Tônus fetal', 'Tônus', None),
    # Fetal lie
    'situacao': ('Situação fetal', 'Situação', None),
    'apresentacao': ('Apresentação fetal', 'Apresentação', None),
    'dorso': ('Dorso fetal', None, None),
    # Placenta
    'placenta_posicao': ('Localização da placenta', 'Placenta', None),
    'placenta_status': (
        'Aspecto da placenta', 'Placenta (aspecto)',
        'Marque alterada para descrever o achado no campo de alterações placentárias.'),
    'placenta_relacao_oi': (
        'Relação da placenta com o orifício interno', 'Relação com OI',
        'Avalie preferencialmente por via transvaginal quando a placenta for baixa.'),
    'placenta_grannum': (
        'Grau placentário (Grannum)', 'Grannum',
        'Classificação de 0 a III conforme Grannum.'),
    'placenta_distancia_oi_mm': ('Distância da borda placentária ao orifício interno', 'Dist. OI', None),
    'placenta_espessura_mm': ('Espessura placentária', 'Espessura', None),
    'placenta_textura': ('Textura placentária', None, None),
    'placenta': ('Alterações placentárias', None, None),
    # Amniotic fluid
    'mbv_mm': (
        'Maior bolsão vertical', 'MBV',
        'Informado em centímetros; normal de 2 a 8 cm.'),
    'ila': ('Índice de líquido amniótico', 'ILA', 'Soma dos quatro quadrantes, em centímetros.'),
    'liquido_amniotico_status': ('Líquido amniótico', None, None),
    # Cord
    'cordao_vasos': ('Número de vasos do cordão', 'Vasos', None),
    'cordao_status': ('Aspecto do cordão umbilical', 'Cordão', None),
    'cordao_insercao': ('Inserção placentária do cordão', 'Inserção', None),
    'sexo_fetal': ('Sexo fetal aparente', None, None),
    # Morphometry
    'cerebelo_tcd_mm': ('Diâmetro transverso do cerebelo', 'DTC', None),
    'cisterna_magna_mm': ('Cisterna magna', 'CM', None),
    'atrio_ventricular_mm': ('Átrio do ventrículo lateral', 'Átrio VL', None),
    'umero_mm': ('Comprimento do úmero', 'Úmero', None),
    'tibia_mm': ('Comprimento da tíbia', 'Tíbia', None),
    'radio_mm': ('Comprimento do rádio', 'Rádio', None),
    'ulna_mm': ('Comprimento da ulna', 'Ulna', None),
    'fibula_mm': ('Comprimento da fíbula', 'Fíbula', None),
    'prega_nucal_mm': ('Prega nucal', 'PN', None),
    'pelve_renal_d_mm': ('Diâmetro anteroposterior da pelve renal direita', 'Pelve D', None),
    'pelve_renal_e_mm': ('Diâmetro anteroposterior da pelve renal esquerda', 'Pelve E', None),
    'bladder_longitudinal_diameter_mm': ('Diâmetro longitudinal da bexiga fetal', 'Bexiga fetal', None),
    'cervix_length_mm': ('Comprimento do colo uterino', 'Colo', None),
    # Morphology
    'morfologia_snc': ('Alterações do sistema nervoso central', None, None),
    'morfologia_snc_status': ('Sistema nervoso central', 'SNC', None),
    'morfologia_face': ('Alterações da face', None, None),
    'morfologia_face_status': ('Face', None, None),
    'morfologia_coracao': ('Alterações cardíacas', None, None),
    'morfologia_coracao_status': (
        'Coração', None, 'Triagem cardíaca: quatro câmaras, vias de saída e corte dos três vasos e traqueia.'),
    'morfologia_abdome': ('Alterações do abdome', None, None),
    'morfologia_abdome_status': (
        'Abdome', None, 'Estômago, parede abdominal, inserção do cordão e alças.'),
    'morfologia_trato_urinario': ('Alterações do trato urinário', None, None),
    'morfologia_trato_urinario_status': ('Trato urinário', None, 'Rins e bexiga.'),
    'morfologia_extremidades': ('Alterações das extremidades', None, None),
    'morfologia_extremidades_status': (
        'Extremidades', None, 'Quatro membros com seus segmentos, mãos e pés.'),
    'morfologia_completude': (
        'Completude da avaliação morfológica', 'Completude',
        'Marque incompleto quando alguma estrutura não pôde ser avaliada.'),
    'estruturas_nao_visualizadas': (
        'Estruturas não visualizadas', None,
        'Liste as estruturas não avaliadas e o motivo (posição fetal, biotipo, idade gestacional).'),
    'morfologia_torax': ('Alterações do tórax', None, None),
    'morfologia_torax_status': ('Tórax', None, 'Pulmões, diafragma e área cardíaca.'),
    'morfologia_coracao_4_camaras': ('Corte de quatro câmaras', None, None),
    'morfologia_coracao_vias_saida': ('Vias de saída', None, None),
    'morfologia_coracao_3vt': ('Corte dos três vasos e traqueia', None, None),
    'morfologia_coluna': ('Alterações da coluna', None, None),
    'morfologia_coluna_status': (
        'Coluna vertebral', 'Coluna', 'Cortes sagital, coronal e axial, com a pele íntegra.'),
    'morfologia_genitalia': ('Alterações da genitália', None, None),
    'morfologia_genitalia_status': ('Genitália', None, None),
    # Doppler
    'ip_uterina_d': ('IP da artéria uterina direita', 'IP AUt D', None),
    'ip_uterina_e': ('IP da artéria uterina esquerda', 'IP AUt E', None),
    'ir_uterina_d': ('IR da artéria uterina direita', 'IR AUt D', None),
    'ir_uterina_e': ('IR da artéria uterina esquerda', 'IR AUt E', None),
    'uterina_notch_d': ('Incisura protodiastólica da uterina direita', 'Incisura D', None),
    'uterina_notch_e': ('Incisura protodiastólica da uterina esquerda', 'Incisura E', None),
    'ip_ducto_venoso': ('IP do ducto venoso', 'IP DV', None),
    'ducto_onda_a': ('Onda a do ducto venoso', 'Onda a', None),
    'ip_umbilical': ('IP da artéria umbilical', 'IP AU', None),
    'umbilical_sampling_site': (
        'Local de amostragem da artéria umbilical', 'Local AU',
        'A curva de referência do IP umbilical depende do local de amostragem.'),
    'ir_umbilical': ('IR da artéria umbilical', 'IR AU', None),
    'umbilical_fluxo': ('Fluxo diastólico da artéria umbilical', 'Diástole AU', None),
    'ip_acm': ('IP da artéria cerebral média', 'IP ACM', None),
    'ir_acm': ('IR da artéria cerebral média', 'IR ACM', None),
    'acm_psv': ('Pico de velocidade sistólica da ACM', 'PVS ACM', None),
    'ip_umbilical_unavailable_reason': (
        'Motivo para Doppler umbilical não obtido', 'Motivo AU',
        'Informe por que o IP da artéria umbilical não foi medido.'),
    'doppler_indicacao': ('Indicação do Doppler', None, None),
    'exame_obstetrico_referencia': (
        'Exame obstétrico de referência', None,
        'Data e serviço do último exame obstétrico completo com biometria.'),
    'exame_obstetrico_referencia_status': (
        'Exame de referência', 'Referência',
        'Use quando a paciente não trouxe exame obstétrico completo anterior.'),
    'limitacoes_exame': (
        'Limitações do exame', None,
        'Fatores que reduziram a qualidade técnica, como biotipo, posição ou pouco líquido.'),
    'observacoes': ('Observações', None, None),
}
