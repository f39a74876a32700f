"""Labels of the field options."""

from field_overrides import REASON_LABELS

# Grammatical gender and number of what a status field names: m, f, mp (masculine plural), fp.
GENDER = {
    'placenta_status': 'f', 'morfologia_face_status': 'f', 'morfologia_extremidades_status': 'fp',
    'morfologia_coluna_status': 'f', 'morfologia_genitalia_status': 'f',
    'abdome_vesicula_vias_status': 'fp', 'bexiga_status': 'f', 'vci_status': 'f',
    'tireoide_vascularizacao_status': 'f', 'mama_d_status': 'f', 'mama_e_status': 'f',
    'mamas_axilas_status': 'fp', 'parede_epigastrio_status': 'f', 'parede_umbilical_status': 'f',
    'parede_semilunar_d_status': 'f', 'parede_semilunar_e_status': 'f',
    'parede_inguinal_d_status': 'f', 'parede_inguinal_e_status': 'f', 'tv_anexos_status': 'fp',
    'eco_posicao_cardiaca_status': 'f', 'eco_conexoes_venosas_status': 'fp',
    'eco_morfologia_atrial_status': 'f', 'eco_conexao_atrioventricular_status': 'f',
    'eco_ventriculos_status': 'mp', 'eco_conexao_ventriculoarterial_status': 'f',
    'eco_valvas_atrioventriculares_status': 'fp', 'eco_valvas_semilunares_status': 'fp',
    'eco_grandes_arterias_status': 'fp', 'eco_arterias_pulmonares_proximais_status': 'fp',
    'eco_cor_cavas_status': 'm', 'eco_cor_valvas_atrioventriculares_status': 'm',
    'eco_cor_veias_pulmonares_status': 'm', 'eco_doppler_valvas_atrioventriculares_status': 'm',
    'eco_doppler_veia_umbilical_status': 'm', 'eco_doppler_arteria_umbilical_status': 'm',
    'atividade_cardiaca_status': 'f', 'tireoide_nodulos_status': 'mp',
    'mama_d_lesoes_status': 'fp', 'mama_e_lesoes_status': 'fp', 'parede_hernia_status': 'fp',
    'vesicula_vitelina_status': 'f',
}

_ENDINGS = {'m': ('o', ''), 'f': ('a', ''), 'mp': ('os', 's'), 'fp': ('as', 's')}


def _inflect(stem, gender):
    return stem + _ENDINGS[gender][0]


def _adjective(word, gender):
    return word + _ENDINGS[gender][1]


WORDS = {
    'normal': lambda g: _adjective('Normal', g) if g in ('m', 'f') else 'Normais',
    'altered': lambda g: _inflect('Alterad', g),
    'not_visualized': lambda g: 'Não ' + _inflect('visualizad', g),
    'not_evaluated': lambda g: 'Não ' + _inflect('avaliad', g),
    'present': lambda g: _adjective('Presente', g),
    'absent': lambda g: _adjective('Ausente', g),
}

OWN_LABELS = {
    'dating_source': {'informed': 'DUM ou IG informada', 'previous_ultrasound': 'Ultrassom anterior'},
    'tonus_fetal': {'Presentes': 'Presentes', 'Diminuídos': 'Diminuídos', 'Ausentes': 'Ausentes'},
    'movimentos_fetais': {'Presentes': 'Presentes', 'Ausentes': 'Ausentes'},
    'movimentos_respiratorios': {'Presentes': 'Presentes', 'Ausentes': 'Ausentes'},
    'uterina_notch_d': {'presente': 'Presente', 'ausente': 'Ausente'},
    'uterina_notch_e': {'presente': 'Presente', 'ausente': 'Ausente'},
    'parede_valsalva_status': {
        'performed': 'Realizada', 'not_performed': 'Não realizada', 'not_applicable': 'Não se aplica'},
    'parede_ortostase_status': {
        'performed': 'Realizada', 'not_performed': 'Não realizada', 'not_applicable': 'Não se aplica'},
    'situacao': {'longitudinal': 'Longitudinal', 'transversa': 'Transversa', 'oblíqua': 'Oblíqua'},
    'apresentacao': {'cefálica': 'Cefálica', 'pélvica': 'Pélvica', 'transversa': 'Córmica (transversa)'},
    'placenta_posicao': {
        'anterior': 'Anterior', 'posterior': 'Posterior', 'fúndica': 'Fúndica',
        'lateral direita': 'Lateral direita', 'lateral esquerda': 'Lateral esquerda',
        'prévia': 'Prévia', 'baixa': 'Baixa'},
    'placenta_relacao_oi': {
        'covers': 'Recobre o orifício interno', 'reaches': 'Atinge a borda do orifício interno',
        'does_not_reach': 'Não atinge o orifício interno', 'unknown': 'Não avaliada'},
    'cordao_insercao': {'central': 'Central', 'marginal': 'Marginal', 'velamentosa': 'Velamentosa'},
    'morfologia_completude': {
        'completo': 'Avaliação completa', 'incompleto': 'Avaliação incompleta',
        'alterado': 'Avaliação com alterações'},
    'ducto_onda_a': {'positiva': 'Positiva', 'ausente': 'Ausente', 'reversa': 'Reversa'},
    'umbilical_sampling_site': {
        'alca_livre': 'Alça livre', 'insercao_placentaria': 'Inserção placentária',
        'insercao_fetal': 'Inserção fetal (abdominal)'},
    'umbilical_fluxo': {
        'normal': 'Diástole presente', 'ausente': 'Diástole zero', 'reverso': 'Diástole reversa'},
    'exame_obstetrico_referencia_status': {'not_provided': 'Exame de referência não apresentado'},
    'mamas_escopo': {'bilateral': 'Bilateral', 'right': 'Somente mama direita',
                     'left': 'Somente mama esquerda'},
    'eco_ritmo_regularidade_status': {
        'regular': 'Regular', 'irregular': 'Irregular', 'not_evaluated': 'Não avaliada'},
    'eco_ritmo_relacao_av_status': {
        'one_to_one': '1:1', 'two_to_one': '2:1', 'three_to_one': '3:1', 'four_to_one': '4:1',
        'variable': 'Variável', 'av_dissociation': 'Dissociação atrioventricular',
        'other': 'Outra', 'not_evaluated': 'Não avaliada'},
    'eco_ritmo_metodo': {
        'm_mode': 'Modo M', 'color_m_mode': 'Modo M colorido', 'pulsed_doppler': 'Doppler pulsátil',
        'm_mode_and_pulsed_doppler': 'Modo M e Doppler pulsátil',
        'two_dimensional': 'Bidimensional', 'other': 'Outro'},
    'eco_ritmo_extrassistoles_tipo': {
        'supraventricular': 'Supraventriculares', 'ventricular': 'Ventriculares',
        'undetermined': 'Origem indeterminada'},
    'eco_ritmo_extrassistoles_conducao_status': {
        'conducted': 'Conduzidas', 'blocked': 'Bloqueadas', 'both': 'Conduzidas e bloqueadas',
        'undetermined': 'Indeterminada'},
    'eco_ritmo_extrassistoles_padrao': {
        'isolated': 'Isoladas', 'bigeminy': 'Bigeminismo', 'trigeminy': 'Trigeminismo',
        'one_in_three_to_five': 'Uma a cada três a cinco batimentos', 'salvos': 'Em salvas',
        'undetermined': 'Indeterminado'},
    'eco_ritmo_sustentacao_status': {
        'intermittent': 'Intermitente', 'sustained': 'Sustentada', 'undetermined': 'Indeterminada'},
    'eco_ritmo_mecanismo': {
        'extrasystoles': 'Extrassístoles', 'sinus_bradycardia': 'Bradicardia sinusal',
        'low_atrial_rhythm': 'Ritmo atrial baixo',
        'blocked_supraventricular_bigeminy': 'Bigeminismo supraventricular bloqueado',
        'first_degree_av_block': 'Bloqueio atrioventricular de 1º grau',
        'second_degree_av_block': 'Bloqueio atrioventricular de 2º grau',
        'complete_av_block': 'Bloqueio atrioventricular total',
        'sinus_tachycardia': 'Taquicardia sinusal',
        'supraventricular_tachycardia': 'Taquicardia supraventricular',
        'atrial_flutter': 'Flutter atrial', 'ventricular_tachycardia': 'Taquicardia ventricular',
        'undetermined': 'Indeterminado', 'other': 'Outro'},
    'eco_derrame_pericardico_status': {
        'absent': 'Ausente', 'thin_lamina_le_2mm': 'Lâmina fina (até 2 mm)', 'present': 'Presente',
        'not_visualized': 'Não visualizado', 'not_evaluated': 'Não avaliado'},
    'eco_funcao_sistolica_biventricular_status': {
        'normal': 'Normal', 'altered': 'Alterada', 'not_evaluated': 'Não avaliada'},
}


def option_label(field, value):
    if field in OWN_LABELS:
        return OWN_LABELS[field][value]
    if value in REASON_LABELS:
        return REASON_LABELS[value]
    return WORDS[value](GENDER.get(field, 'm'))
