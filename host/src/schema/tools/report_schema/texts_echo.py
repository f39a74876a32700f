"""Labels, compact labels and help texts of the fetal-echocardiography fields: (label, compact,
help)."""

FIELDS = {
    # Rhythm
    'eco_ritmo_regularidade_status': (
        'Regularidade do ritmo', 'Regularidade', 'Ritmo regular ou irregular ao longo do exame.'),
    'eco_ritmo_relacao_av_status': (
        'Relação atrioventricular', 'Relação AV',
        'Número de contrações atriais para cada contração ventricular.'),
    'eco_ritmo_relacao_av_other': ('Outra relação atrioventricular', None, None),
    'eco_ritmo_metodo': (
        'Método de avaliação do ritmo', 'Método',
        'Técnica usada para relacionar os eventos atriais e ventriculares.'),
    'eco_ritmo_metodo_other': ('Outro método de avaliação do ritmo', None, None),
    'eco_ritmo_frequencia_atrial_bpm': ('Frequência atrial', 'FA', None),
    'eco_ritmo_frequencia_atrial_unavailable_reason': (
        'Motivo para frequência atrial não obtida', 'Motivo FA',
        'Informe por que a frequência atrial não foi medida.'),
    'eco_ritmo_extrassistoles_tipo': (
        'Origem das extrassístoles', 'Extrassístoles',
        'Deixe em branco quando não houver extrassístoles.'),
    'eco_ritmo_extrassistoles_conducao_status': (
        'Condução das extrassístoles supraventriculares', 'Condução',
        'Extrassístoles bloqueadas podem causar bradicardia.'),
    'eco_ritmo_extrassistoles_padrao': ('Padrão das extrassístoles', 'Padrão', None),
    'eco_ritmo_sustentacao_status': (
        'Duração da taquicardia', 'Duração',
        'Sustentada quando presente em mais de 50% do tempo de exame.'),
    'eco_ritmo_mecanismo': (
        'Mecanismo provável da arritmia', 'Mecanismo',
        'Classificação eletrofisiológica sugerida pelo exame.'),
    'eco_ritmo_mecanismo_other': ('Outro mecanismo', None, None),
    'eco_ritmo_observacoes': ('Observações sobre o ritmo', None, None),
    # Measurements
    'eco_indice_cardiotoracico': ('Índice cardiotorácico (área)', 'ICT', None),
    'eco_anel_mitral_mm': ('Anel valvar mitral', 'Anel mitral', None),
    'eco_anel_tricuspide_mm': ('Anel valvar tricúspide', 'Anel tricúspide', None),
    'eco_anel_aortico_mm': ('Anel valvar aórtico', 'Anel aórtico', None),
    'eco_anel_pulmonar_mm': ('Anel valvar pulmonar', 'Anel pulmonar', None),
    # Two-dimensional
    'eco_situs_cardiovisceral_status': ('Situs cardiovisceral', 'Situs', None),
    'eco_posicao_cardiaca_status': ('Posição cardíaca', 'Posição', None),
    'eco_derrame_pericardico_status': (
        'Derrame pericárdico', 'Derrame',
        'Lâmina de até 2 mm é considerada fisiológica.'),
    'eco_conexoes_venosas_status': (
        'Conexões venosas sistêmicas e pulmonares', 'Conexões venosas', None),
    'eco_morfologia_atrial_status': ('Morfologia atrial', 'Átrios', None),
    'eco_septo_atrial_status': ('Septo atrial e forame oval', 'Septo atrial', None),
    'eco_conexao_atrioventricular_status': ('Conexão atrioventricular', 'Conexão AV', None),
    'eco_ventriculos_status': ('Ventrículos', None, 'Tamanho, simetria e contratilidade.'),
    'eco_conexao_ventriculoarterial_status': ('Conexão ventriculoarterial', 'Conexão VA', None),
    'eco_valvas_atrioventriculares_status': ('Valvas atrioventriculares', 'Valvas AV', None),
    'eco_valvas_semilunares_status': ('Valvas semilunares', None, None),
    'eco_septo_ventricular_status': ('Septo ventricular', None, None),
    'eco_grandes_arterias_status': (
        'Grandes artérias', None, 'Cruzamento, calibre e relação espacial.'),
    'eco_tres_vasos_traqueia_status': ('Corte dos três vasos e traqueia', '3VT', None),
    'eco_arco_aortico_status': ('Arco aórtico', None, None),
    'eco_arco_ductal_status': ('Arco ductal', None, None),
    'eco_arterias_pulmonares_proximais_status': (
        'Artérias pulmonares proximais', 'APs proximais', None),
    # Colour flow
    'eco_cor_cavas_status': ('Fluxo nas veias cavas', 'Cavas (cor)', None),
    'eco_cor_forame_oval_status': ('Fluxo pelo forame oval', 'Forame oval (cor)', None),
    'eco_cor_valvas_atrioventriculares_status': (
        'Fluxo pelas valvas atrioventriculares', 'Valvas AV (cor)', None),
    'eco_cor_septo_ventricular_status': ('Fluxo no septo ventricular', 'Septo (cor)', None),
    'eco_cor_valvas_semilunares_status': (
        'Fluxo pelas valvas semilunares', 'Valvas semilunares (cor)', None),
    'eco_cor_ducto_venoso_status': ('Fluxo no ducto venoso', 'DV (cor)', None),
    'eco_cor_veias_pulmonares_status': (
        'Fluxo nas veias pulmonares', 'Veias pulmonares (cor)',
        'Confirme ao menos duas veias pulmonares chegando ao átrio esquerdo.'),
    'eco_cor_grandes_arterias_status': ('Fluxo nas grandes artérias', 'Grandes artérias (cor)', None),
    'eco_cor_arterias_pulmonares_status': ('Fluxo nas artérias pulmonares', 'APs (cor)', None),
    'eco_cor_arcos_status': ('Fluxo nos arcos aórtico e ductal', 'Arcos (cor)', None),
    # Pulsed Doppler
    'eco_doppler_valvas_atrioventriculares_status': (
        'Doppler das valvas atrioventriculares', 'Valvas AV (Doppler)', 'Padrão bifásico das ondas E e A.'),
    'eco_doppler_valvas_semilunares_status': (
        'Doppler das valvas semilunares', 'Valvas semilunares (Doppler)', None),
    'eco_doppler_ducto_venoso_status': (
        'Doppler do ducto venoso', 'DV (Doppler)', 'Onda a positiva esperada.'),
    'eco_doppler_veia_umbilical_status': ('Doppler da veia umbilical', 'VU (Doppler)', None),
    'eco_doppler_arteria_umbilical_status': ('Doppler da artéria umbilical', 'AU (Doppler)', None),
    'eco_doppler_veias_pulmonares_status': (
        'Doppler das veias pulmonares', 'Veias pulmonares (Doppler)', None),
    'eco_doppler_grandes_arterias_status': (
        'Doppler das grandes artérias', 'Grandes artérias (Doppler)', None),
    'eco_doppler_arco_ductal_status': ('Doppler do arco ductal', 'Ducto arterioso (Doppler)', None),
    'eco_funcao_sistolica_biventricular_status': (
        'Função sistólica biventricular', 'Função sistólica',
        'Avaliação subjetiva ou por medidas de encurtamento.'),
    # Interpretation
    'eco_achados': ('Achados ecocardiográficos', None, 'Descreva as alterações encontradas.'),
    'eco_limitacoes': (
        'Limitações do exame ecocardiográfico', None, 'Estruturas não avaliadas e o motivo.'),
    'eco_recomendacoes': ('Recomendações', None, None),
}
