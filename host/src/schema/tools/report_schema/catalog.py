"""The pathology catalogue: findings that a physician adds to a report's conclusion."""

T1 = ['obstetrico1_tri', 'morfologico1_tri']
M1 = ['morfologico1_tri']
M2 = ['morfologico2_tri']
M3 = ['morfologico3_tri']
M23 = ['morfologico2_tri', 'morfologico3_tri']
PC = ['obstetrico2_tri', 'obstetrico2_tri_doppler', 'morfologico2_tri', 'morfologico3_tri']
ECHO = ['ecocardiograma_fetal']

SNC = 'morfologia_snc_status'
FACE = 'morfologia_face_status'
GU = 'morfologia_trato_urinario_status'
ABD = 'morfologia_abdome_status'
LIMBS = 'morfologia_extremidades_status'
SPINE = 'morfologia_coluna_status'
THORAX = 'morfologia_torax_status'
HEART = 'morfologia_coracao_status'

# (id, label, category, report kinds, search terms, description, status field)
TEMPLATES = [
    ('early.low-anterior-implantation-niche', 'Implantação baixa anterior em nicho de cesárea',
     'Gestação inicial', T1, ['cicatriz de cesárea', 'istmocele'],
     'Saco gestacional implantado na parede anterior do istmo, junto à cicatriz de cesárea; '
     'miométrio adjacente medindo ___ mm.', None),
    ('morph.uterus.congenital-anomaly.t1', 'Malformação uterina', 'Útero e anexos', T1, [],
     'Útero com aspecto sugestivo de malformação mülleriana (___); saco gestacional em ___.', None),
    ('morph.uterus.myoma-mass.t1', 'Mioma uterino', 'Útero e anexos', T1, ['leiomioma'],
     'Nódulo miometrial ___, medindo ___ x ___ mm, sugestivo de leiomioma, sem relação com o '
     'saco gestacional.', None),
    ('morph.adnexa.mass.t1', 'Massa anexial', 'Útero e anexos', T1, [],
     'Formação anexial ___ à ___, medindo ___ x ___ mm; corpo lúteo a considerar.', None),
    ('morph.pelvis.cul-de-sac-fluid.t1', 'Líquido livre no fundo de saco', 'Útero e anexos', T1,
     [], 'Pequena quantidade de líquido livre no fundo de saco posterior.', None),
    ('morph.cns.cranial-vault-defect.t1', 'Defeito da calota craniana', 'Sistema nervoso central',
     M1, ['acrania', 'anencefalia'],
     'Ausência da ossificação da calota craniana, com exposição do tecido encefálico, sugestiva '
     'de acrania/anencefalia.', SNC),
    ('morph.cns.midline-choroid-altered.t1', 'Foice e plexos coroides alterados',
     'Sistema nervoso central', M1, [],
     'Alteração da foice inter-hemisférica e do aspecto em borboleta dos plexos coroides.', SNC),
    ('morph.cns.posterior-fossa-altered.t1', 'Fossa posterior alterada',
     'Sistema nervoso central', M1, [],
     'Translucência intracraniana não caracterizada ou fossa posterior de aspecto alterado.', SNC),
    ('morph.face.maxillary-gap.t1', 'Falha maxilar', 'Face', M1, [],
     'Falha na continuidade da maxila no plano sagital médio (sinal do gap maxilar).', FACE),
    ('morph.face.cleft-lip-paramedian.t1', 'Fenda labial paramediana', 'Face', M1, [],
     'Descontinuidade paramediana do lábio superior, sugestiva de fenda labial.', FACE),
    ('morph.face.micrognathia.t1', 'Micrognatia no 1º trimestre', 'Face', M1, [],
     'Mandíbula de dimensões reduzidas no perfil facial, sugestiva de micrognatia.', FACE),
    ('morph.neck.cystic-hygroma', 'Higroma cístico', 'Face e pescoço', M1, [],
     'Formação cística septada na região cervical posterior, medindo ___ mm, compatível com '
     'higroma cístico.', FACE),
    ('morph.abdominal-wall.defect.t1', 'Defeito da parede abdominal', 'Parede abdominal', M1, [],
     'Defeito da parede abdominal anterior com herniação de conteúdo abdominal (___).', ABD),
    ('morph.gu.bladder-dilated.t1', 'Megabexiga', 'Trato geniturinário', M1, [],
     'Bexiga fetal com diâmetro longitudinal de ___ mm, compatível com megabexiga.', GU),
    ('morph.spine.alteration.t1', 'Alteração da coluna', 'Coluna e extremidades', M1, [],
     'Alteração do alinhamento ou da integridade da coluna vertebral (___).', SPINE),
    ('morph.limbs.segments.t1', 'Segmentos de membros não caracterizados',
     'Coluna e extremidades', M1, [],
     'Não foram caracterizados todos os segmentos dos membros (___).', LIMBS),
    ('morph.cns.ventriculomegaly', 'Ventriculomegalia', 'Sistema nervoso central', M23,
     ['hidrocefalia', 'dilatação ventricular'],
     'Ventriculomegalia ___, com átrio do ventrículo lateral medindo ___ mm.', SNC),
    ('morph.cns.cisterna-magna-enlarged', 'Cisterna magna alargada', 'Sistema nervoso central',
     M23, ['megacisterna'],
     'Cisterna magna medindo ___ mm, acima do esperado, com vermis cerebelar de aspecto ___.',
     SNC),
    ('morph.cns.dandy-walker', 'Malformação de Dandy-Walker', 'Sistema nervoso central', M23, [],
     'Dilatação cística do quarto ventrículo com hipoplasia do vermis cerebelar, sugestiva de '
     'malformação de Dandy-Walker.', SNC),
    ('morph.cns.corpus-callosum-agenesis', 'Agenesia do corpo caloso', 'Sistema nervoso central',
     M23, [],
     'Cavum do septo pelúcido não visualizado e ventrículos em lágrima, sugestivos de agenesia '
     'do corpo caloso.', SNC),
    ('morph.cns.choroid-plexus-cyst', 'Cisto de plexo coroide', 'Sistema nervoso central', M2, [],
     'Cisto de plexo coroide ___, medindo ___ mm.', SNC),
    ('morph.cns.intracranial-hemorrhage', 'Hemorragia intracraniana', 'Sistema nervoso central',
     M3, [], 'Área intracraniana hiperecogênica ___, sugestiva de hemorragia.', SNC),
    ('morph.cns.vein-of-galen', 'Aneurisma da veia de Galeno', 'Sistema nervoso central', M23, [],
     'Estrutura anecoica mediana posterior ao terceiro ventrículo, com fluxo ao Doppler, '
     'sugestiva de aneurisma da veia de Galeno.', SNC),
    ('morph.cns.craniosynostosis', 'Craniossinostose', 'Sistema nervoso central', M23, [],
     'Alteração do formato do crânio (___), sugestiva de craniossinostose.', SNC),
    ('morph.cns.holoprosencephaly', 'Holoprosencefalia', 'Sistema nervoso central', M23, [],
     'Ventrículo único com fusão dos tálamos, sugestivo de holoprosencefalia ___.', SNC),
    ('morph.cns.encephalocele', 'Encefalocele', 'Sistema nervoso central', M23, [],
     'Defeito ósseo craniano ___ com herniação de tecido encefálico, compatível com '
     'encefalocele.', SNC),
    ('morph.face.cleft-lip', 'Fenda labial', 'Face', M23, ['lábio leporino'],
     'Fenda labial ___, medindo ___ mm.', FACE),
    ('morph.face.primary-palate-cleft', 'Fenda do palato primário', 'Face', M23, [],
     'Descontinuidade do rebordo alveolar ___, sugestiva de fenda do palato primário.', FACE),
    ('morph.face.micrognathia', 'Micrognatia', 'Face', M23, [],
     'Mandíbula hipoplásica com retrognatia no perfil, sugestiva de micrognatia.', FACE),
    ('morph.face.nasal-bone-not-visualized', 'Osso nasal não visualizado', 'Face', M2, [],
     'Osso nasal não visualizado no plano sagital médio.', FACE),
    ('morph.face.mass', 'Massa facial', 'Face', M23, [],
     'Formação ___ na região ___ da face, medindo ___ x ___ mm.', FACE),
    ('morph.thorax.diaphragmatic-hernia', 'Hérnia diafragmática', 'Tórax', M23, [],
     'Conteúdo abdominal no tórax (___) com desvio do coração, sugestivo de hérnia diafragmática '
     '___.', THORAX),
    ('morph.thorax.cpam', 'Malformação adenomatoide cística', 'Tórax', M23, ['MAC', 'CPAM'],
     'Lesão pulmonar ___ no lobo ___, medindo ___ mm, sugestiva de malformação congênita das '
     'vias aéreas.', THORAX),
    ('morph.thorax.pulmonary-sequestration', 'Sequestro pulmonar', 'Tórax', M23, [],
     'Massa pulmonar hiperecogênica com irrigação sistêmica ao Doppler, sugestiva de sequestro '
     'pulmonar.', THORAX),
    ('morph.thorax.pleural-effusion', 'Derrame pleural', 'Tórax', M23, [],
     'Derrame pleural ___, de ___ volume.', THORAX),
    ('morph.thorax.lung-lesion', 'Lesão pulmonar', 'Tórax', M23, [],
     'Lesão pulmonar ___ de aspecto ___, medindo ___ mm.', THORAX),
    ('morph.abdominal-wall.gastroschisis', 'Gastrosquise', 'Abdome', M23, [],
     'Alças intestinais livres no líquido amniótico, à direita da inserção do cordão, '
     'compatíveis com gastrosquise.', ABD),
    ('morph.abdominal-wall.omphalocele', 'Onfalocele', 'Abdome', M23, [],
     'Defeito da parede abdominal na inserção do cordão, com herniação de ___ recoberta por '
     'membrana.', ABD),
    ('morph.abdomen.ascites', 'Ascite fetal', 'Abdome', M23, [],
     'Líquido livre na cavidade abdominal fetal, de ___ volume.', ABD),
    ('morph.abdomen.echogenic-bowel', 'Intestino hiperecogênico', 'Abdome', M2, [],
     'Alças intestinais com ecogenicidade semelhante à do osso.', ABD),
    ('morph.abdomen.bowel-dilatation', 'Dilatação de alças intestinais', 'Abdome', M23, [],
     'Alças intestinais dilatadas, medindo até ___ mm.', ABD),
    ('morph.abdomen.calcification', 'Calcificação abdominal', 'Abdome', M23, [],
     'Foco(s) hiperecogênico(s) com sombra acústica em ___, sugestivo(s) de calcificação.', ABD),
    ('morph.abdomen.cystic-mass', 'Cisto abdominal', 'Abdome', M23, [],
     'Formação cística abdominal em ___, medindo ___ x ___ mm.', ABD),
    ('morph.gu.empty-renal-fossa', 'Loja renal vazia', 'Trato geniturinário', M23, [],
     'Rim ___ não identificado na loja renal.', GU),
    ('morph.gu.renal-agenesis', 'Agenesia renal', 'Trato geniturinário', M23, [],
     'Ausência do rim e da artéria renal ___ ao Doppler, sugestiva de agenesia renal.', GU),
    ('morph.gu.mcdk', 'Rim multicístico displásico', 'Trato geniturinário', M23, [],
     'Rim ___ substituído por múltiplos cistos não comunicantes, sugestivo de rim multicístico '
     'displásico.', GU),
    ('morph.gu.pelvic-kidney', 'Rim pélvico', 'Trato geniturinário', M23, ['ectopia renal'],
     'Rim ___ de localização pélvica.', GU),
    ('morph.gu.bladder-dilated', 'Bexiga dilatada', 'Trato geniturinário', M23, [],
     'Bexiga fetal dilatada, com diâmetro longitudinal de ___ mm.', GU),
    ('morph.gu.ureter-visible', 'Ureter dilatado', 'Trato geniturinário', M23, [],
     'Ureter ___ visível, medindo ___ mm.', GU),
    ('morph.gu.renal-parenchyma', 'Parênquima renal alterado', 'Trato geniturinário', M23, [],
     'Parênquima renal ___ hiperecogênico ou com cistos corticais.', GU),
    ('morph.gu.pelvic-cystic-mass', 'Cisto pélvico', 'Trato geniturinário', M23, [],
     'Formação cística na pelve fetal, medindo ___ x ___ mm.', GU),
    ('morph.spine.open-dysraphism', 'Disrafismo espinhal aberto', 'Coluna e extremidades', M23,
     ['espinha bífida', 'mielomeningocele'],
     'Defeito da coluna ___, de ___ a ___, compatível com disrafismo aberto.', SPINE),
    ('morph.spine.vertebral-anomaly', 'Anomalia vertebral', 'Coluna e extremidades', M23,
     ['hemivértebra'], 'Anomalia vertebral em ___ (___).', SPINE),
    ('morph.spine.diastematomyelia', 'Diastematomielia', 'Coluna e extremidades', M23, [],
     'Espícula ecogênica no canal medular em ___, sugestiva de diastematomielia.', SPINE),
    ('morph.spine.caudal-regression', 'Regressão caudal', 'Coluna e extremidades', M23, [],
     'Interrupção abrupta da coluna em ___, sugestiva de sequência de regressão caudal.', SPINE),
    ('morph.spine.sacrococcygeal-teratoma', 'Teratoma sacrococcígeo', 'Coluna e extremidades',
     M23, [], 'Massa sacrococcígea ___, medindo ___ x ___ mm, com vascularização ___.', SPINE),
    ('morph.limbs.reduction-defect', 'Defeito de redução de membro', 'Coluna e extremidades', M23,
     [], 'Ausência ou redução de ___ do membro ___.', LIMBS),
    ('morph.limbs.long-bone-shape', 'Ossos longos encurtados ou encurvados',
     'Coluna e extremidades', M23, ['displasia esquelética'],
     'Ossos longos com ___ e mineralização ___.', LIMBS),
    ('morph.limbs.long-bone-fracture', 'Fratura de osso longo', 'Coluna e extremidades', M23, [],
     'Angulação ou descontinuidade do ___, sugestiva de fratura.', LIMBS),
    ('morph.limbs.joint-contracture', 'Contratura articular', 'Coluna e extremidades', M23,
     ['artrogripose'], 'Posição fixa de ___ durante todo o exame, sem movimentação ativa.', LIMBS),
    ('morph.limbs.clubfoot', 'Pé torto', 'Coluna e extremidades', M23, [],
     'Pé ___ em posição equinovara persistente.', LIMBS),
    ('morph.limbs.polydactyly', 'Polidactilia', 'Coluna e extremidades', M23, [],
     'Dígito supranumerário na ___ ___, do tipo ___.', LIMBS),
    ('plac.abruption-area', 'Área sugestiva de descolamento', 'Placenta e cordão', PC, [],
     'Área ___ retroplacentária, medindo ___ x ___ mm, sugestiva de descolamento.', None),
    ('plac.bilobed-succenturiate', 'Placenta bilobada ou lobo sucenturiado', 'Placenta e cordão',
     PC, [], 'Placenta ___ com lobo acessório ___; verificar vasos entre os lobos.', None),
    ('plac.mass-cyst', 'Cisto placentário', 'Placenta e cordão', PC, [],
     'Formação cística na face ___ da placenta, medindo ___ mm.', None),
    ('plac.chorioangioma', 'Corioangioma', 'Placenta e cordão', PC, [],
     'Massa placentária sólida ___, medindo ___ mm, com fluxo ao Doppler, sugestiva de '
     'corioangioma.', None),
    ('plac.pas-signs', 'Sinais de acretismo placentário', 'Placenta e cordão', PC,
     ['acretismo', 'placenta acreta'],
     'Perda da zona hipoecogênica retroplacentária, lacunas e hipervascularização ___, sugestivas '
     'de acretismo.', None),
    ('cord.vasa-previa', 'Vasa prévia', 'Placenta e cordão', PC, [],
     'Vaso fetal sobre o orifício interno do colo ou a menos de 2 cm dele, compatível com vasa '
     'prévia.', None),
    ('cord.cyst-mass', 'Cisto de cordão umbilical', 'Placenta e cordão', PC, [],
     'Formação cística no cordão umbilical, junto à inserção ___, medindo ___ mm.', None),
    ('morph.heart.echogenic-focus', 'Foco ecogênico intracardíaco', 'Coração', M2, [],
     'Foco ecogênico no ventrículo ___, sem outras alterações cardíacas.', HEART),
    ('echo.chd.vsd', 'Comunicação interventricular', 'Septos e conexões', ECHO, ['CIV'],
     'Comunicação interventricular ___, medindo ___ mm, com fluxo ___.', None),
    ('echo.chd.avsd', 'Defeito do septo atrioventricular', 'Septos e conexões', ECHO,
     ['DSAV', 'canal atrioventricular'],
     'Defeito do septo atrioventricular ___, com valva atrioventricular única.', None),
    ('echo.chd.pulmonary-stenosis', 'Estenose pulmonar', 'Vias de saída e valvas', ECHO, [],
     'Valva pulmonar espessada com fluxo turbulento e velocidade de ___ cm/s.', None),
    ('echo.chd.aortic-stenosis', 'Estenose aórtica', 'Vias de saída e valvas', ECHO, [],
     'Valva aórtica espessada com fluxo turbulento e velocidade de ___ cm/s.', None),
    ('echo.chd.coarctation', 'Suspeita de coarctação da aorta', 'Arcos', ECHO, [],
     'Assimetria ventricular com istmo aórtico de ___ mm, suspeita de coarctação da aorta.', None),
    ('echo.chd.aortic-arch-interruption', 'Interrupção do arco aórtico', 'Arcos', ECHO, [],
     'Arco aórtico não contínuo com a aorta descendente, sugestivo de interrupção do tipo ___.',
     None),
    ('echo.chd.tof', 'Tetralogia de Fallot', 'Cardiopatias conotruncais', ECHO, [],
     'Comunicação interventricular com cavalgamento da aorta e via de saída pulmonar ___.', None),
    ('echo.chd.tga', 'Transposição das grandes artérias', 'Cardiopatias conotruncais', ECHO, [],
     'Grandes artérias paralelas: aorta do ventrículo direito e pulmonar do ventrículo esquerdo.',
     None),
    ('echo.chd.dorv', 'Dupla via de saída do ventrículo direito', 'Cardiopatias conotruncais',
     ECHO, [], 'Ambas as grandes artérias originadas do ventrículo direito, com CIV ___.', None),
    ('echo.chd.truncus', 'Truncus arteriosus', 'Cardiopatias conotruncais', ECHO, [],
     'Tronco arterial único sobre comunicação interventricular, com valva truncal ___.', None),
    ('echo.ventricles.functionally-univentricular', 'Coração funcionalmente univentricular',
     'Ventrículos', ECHO, [], 'Conexão atrioventricular a um ventrículo dominante ___.', None),
    ('echo.ventricles.hlhs', 'Síndrome de hipoplasia do coração esquerdo', 'Ventrículos', ECHO,
     [], 'Ventrículo esquerdo hipoplásico, fluxo reverso no arco aórtico e forame oval ___.',
     None),
    ('echo.av.tricuspid-atresia', 'Atresia tricúspide', 'Vias de entrada e valvas', ECHO, [],
     'Ausência de conexão atrioventricular direita, com CIV ___ e ventrículo direito ___.', None),
    ('echo.outflow.pulmonary-atresia-ivs', 'Atresia pulmonar com septo íntegro',
     'Vias de saída e valvas', ECHO, [],
     'Ausência de fluxo anterógrado pela valva pulmonar, septo ventricular íntegro e fluxo '
     'ductal reverso.', None),
    ('echo.tv.ebstein-tv-dysplasia', 'Anomalia de Ebstein ou displasia tricúspide',
     'Vias de entrada e valvas', ECHO, [],
     'Valva tricúspide com implantação baixa e/ou displásica, insuficiência ___ e cardiomegalia.',
     None),
    ('echo.veins.pulmonary-venous-connection', 'Conexão venosa pulmonar alterada',
     'Conexões venosas', ECHO, [], 'Veias pulmonares não confirmadas chegando ao átrio esquerdo.',
     None),
    ('echo.veins.tapvc', 'Drenagem anômala total das veias pulmonares', 'Conexões venosas', ECHO,
     [], 'Veias pulmonares em confluência posterior ao átrio esquerdo, drenando para ___.', None),
    ('echo.veins.persistent-lsvc', 'Veia cava superior esquerda persistente', 'Conexões venosas',
     ECHO, [], 'Quarto vaso à esquerda da artéria pulmonar, com seio coronário dilatado.', None),
    ('echo.veins.ductus-venosus-agenesis', 'Agenesia do ducto venoso', 'Conexões venosas', ECHO,
     [], 'Ducto venoso não identificado, com drenagem umbilical para ___.', None),
    ('echo.arch.right-aortic-arch', 'Arco aórtico à direita', 'Arcos', ECHO, [],
     'Arco aórtico à direita da traqueia, com ducto arterioso ___.', None),
    ('echo.arch.vascular-ring', 'Anel vascular', 'Arcos', ECHO, [],
     'Arco aórtico e ducto arterioso circundando a traqueia (sinal em U), compatível com anel '
     'vascular.', None),
    ('echo.mass.intracardiac', 'Massa intracardíaca', 'Massas e circulação', ECHO,
     ['rabdomioma'], 'Massa ecogênica no ___, medindo ___ mm, sem obstrução ao fluxo.', None),
    ('echo.duct.ductal-constriction', 'Constrição do ducto arterioso', 'Massas e circulação',
     ECHO, [], 'Ducto arterioso com velocidade sistólica de ___ cm/s e IP de ___, sugestivo de '
     'constrição.', None),
    ('echo.atrial-septum.restrictive-flow', 'Forame oval restritivo', 'Septos e conexões', ECHO,
     [], 'Fluxo restritivo pelo forame oval, com velocidade de ___ cm/s.', None),
]


def templates():
    out = []
    for tid, label, category, kinds, terms, description, status in TEMPLATES:
        out.append({
            'id': tid, 'label': label, 'category': category, 'report_kinds': list(kinds),
            'search_terms': list(terms), 'description_template': description,
            'required_tokens': [], 'status_field': status, 'deprecated': False,
        })
    return out


CATALOG_HEAD = {
    'version': '2026-09-01.3',
    'max_findings': 20,
    'max_description_chars': 2000,
    'validation_messages': {
        'too_many_findings': 'Selecione no máximo 20 patologias por laudo.',
        'description_required': 'Preencha a descrição da patologia.',
        'description_too_long': 'A descrição da patologia excede 2000 caracteres.',
    },
}
