"""The reference settings and the exam technique."""

# key, label, help, default value; options as (value, label, detail).
REFERENCE_SETTINGS = [
    ('crl', 'Datação pelo CCN',
     'Define como o CCN estima a idade gestacional e, quando disponível, seu percentil. Altera a datação calculada e a referência impressa.',
     'intergrowth2014', [
         ('intergrowth2014', 'INTERGROWTH-21st 2014 (padrão internacional)',
          'Padrão internacional prescritivo com centro brasileiro; datação CCN→IG validada em 15–95 mm e tamanho por IG em 8+2–15+0 semanas.'),
         ('robinson1975', 'Robinson & Fleming 1975 (equação histórica)',
          'Equação original de 1975, sem o fator 1,037 da variante BMUS. Exibe a datação com precisão de ±4,7 dias, sem inventar percentis de CCN.'),
     ]),
    ('biometry', 'Biometria fetal',
     'Curva usada para comparar DBP, CC, CA e CF. Altera os percentis e a classificação de cada medida.',
     'who2017', [
         ('who2017', 'OMS 2017 (multinacional, com centro brasileiro)',
          'Estudo longitudinal multinacional, aberto, com centro brasileiro e percentis publicados de 14 a 40 semanas.'),
         ('equipment_hadlock1984', 'Hadlock 1984 (versão de equipamentos)',
          'Alternativa histórica discretizada como em equipamentos, conferida contra o artigo primário; usa desvio-padrão constante por parâmetro.'),
     ]),
    ('doppler', 'Doppler fetal e uterino',
     'Curva usada para classificar os índices das artérias uterinas, cerebral média e outros vasos aplicáveis neste exame.',
     'tavares2013', [
         ('tavares2013', 'Tavares 2013 (brasileiro, longitudinal)',
          '1.242 exames, 18–40 semanas. Publica p5/p50/p95 e classifica contra limites sem inventar uma distribuição.'),
         ('febrasgo35', 'Protocolo FEBRASGO nº 35 (limites)',
          'Publica limites, não distribuição: classifica contra p5/p95 sem calcular o percentil. Cobre 20–40 semanas.'),
     ]),
    ('umbilical_doppler', 'Artéria umbilical',
     'Curva usada para classificar o IP da artéria umbilical conforme o local de amostragem informado.',
     'site_matched', [
         ('site_matched', 'Automática pelo local de amostragem',
          'Só classifica quando o local foi confirmado e usa uma curva adquirida no mesmo local.'),
         ('acharya2005_free_loop', 'Acharya 2005 — alça livre',
          'Longitudinal internacional; 513 observações em alça livre, tabela de 19 a 41 semanas.'),
         ('tavares2013_placental_end', 'Tavares 2013 — inserção placentária',
          'Longitudinal brasileiro; curva da extremidade placentária, 18 a 40 semanas.'),
         ('tavares2013_fetal_end', 'Tavares 2013 — inserção fetal',
          'Longitudinal brasileiro; curva próxima ao abdome fetal, 18 a 40 semanas.'),
         ('febrasgo35', 'Protocolo FEBRASGO nº 35 — limite p95',
          'Alternativa brasileira de limite; a tabela não explicita o local de amostragem.'),
     ]),
    ('efw_formula', 'Fórmula do peso fetal',
     'Define quais medidas entram no cálculo do peso fetal estimado. Altera o peso calculado em gramas.',
     'contextual_brazil', [
         ('contextual_brazil', 'Automática por tipo de exame (padrão brasileiro)',
          'Usa quatro parâmetros no morfológico de 2º trimestre e três nos demais; a fórmula resolvida sai no PDF.'),
         ('hadlock1985_hc_ac_fl', 'Hadlock 1985 — CC, CA e CF',
          'Alternativa de três parâmetros; exige CC, CA e CF.'),
         ('hadlock1985_bpd_hc_ac_fl', 'Hadlock 1985 — DBP, CC, CA e CF',
          'Alternativa de quatro parâmetros; exige DBP, CC, CA e CF e nunca faz fallback silencioso.'),
     ]),
    ('cpr', 'Relação cerebroplacentária',
     'Critério usado para classificar a relação entre os IPs cerebral e umbilical; não altera os índices medidos.',
     'febrasgo35_p5', [
         ('febrasgo35_p5', 'percentil 5 por idade gestacional (FEBRASGO nº 35)',
          'Protocolo FEBRASGO nº 35. É o critério do consenso Delphi e o que a ISUOG sustenta.'),
         ('ministerio_saude', 'limiar fixo < 1,0 (Ministério da Saúde)',
          'Manual de Gestação de Alto Risco (MS, 2022). Não corresponde ao percentil 5, que varia com a idade gestacional.'),
     ]),
    ('amniotic_fluid', 'Faixas do ILA',
     'Faixas aplicadas quando o ILA é o método efetivamente usado na classificação.',
     'febrasgo43', [
         ('febrasgo43', 'FEBRASGO nº 43 (normal 5 a < 24 cm)',
          'Protocolo de 3º trimestre (Femina 2025): ILA normal de 5 a < 24 cm.'),
         ('ministerio_saude', 'Ministério da Saúde (normal 8 a 18 cm)',
          'Normal de 8 a 18 cm; sinaliza como alterado parte do intervalo que a FEBRASGO considera normal.'),
     ]),
    ('amniotic_fluid_method', 'Método do líquido amniótico',
     'Escolhe entre maior bolsão vertical e ILA quando ambos foram medidos. Altera qual medida é classificada.',
     'single_deepest_pocket', [
         ('single_deepest_pocket', 'Maior bolsão vertical (MBV)',
          'Método preferencial FEBRASGO/ISUOG: associado a menos intervenções sem piora dos desfechos perinatais.'),
         ('amniotic_fluid_index', 'Índice de líquido amniótico (ILA)',
          'Alternativa dos quatro quadrantes; os limiares dependem da referência escolhida separadamente.'),
     ]),
    ('efw', 'Percentil do peso fetal',
     'Curva usada para transformar o peso calculado em percentil. Não altera o peso em gramas.',
     'hadlock1991_equation', [
         ('hadlock1991_equation', 'Hadlock 1991 (equação)',
          'Equação publicada no artigo; um estudo de 2025 com 176.060 exames encontrou subdiagnóstico com a tabela.'),
         ('hadlock1991_table', 'Hadlock 1991 (tabela)',
          'Tabela de percentis do artigo, interpolada. Não concorda com a equação impressa no mesmo artigo.'),
     ]),
]

EXAM_TECHNICAL = {
    'routes': [
        {'value': 'transabdominal', 'label': 'Transabdominal'},
        {'value': 'transvaginal', 'label': 'Transvaginal'},
    ],
    'transducers': [
        {'value': 'convexo', 'label': 'Convexo'},
        {'value': 'endocavitario', 'label': 'Endocavitário (transvaginal)'},
        {'value': 'linear', 'label': 'Linear'},
        {'value': 'setorial', 'label': 'Setorial (phased array)'},
        {'value': 'volumetrico', 'label': 'Volumétrico (3D/4D)'},
    ],
    'transducer_help': 'Volumétrico (3D/4D) é uma capacidade e pode ser combinado com a geometria do transdutor.',
}

# In the order of the document's "default_references".
DEFAULT_REFERENCE_ORDER = ['crl', 'biometry', 'doppler', 'umbilical_doppler', 'cpr', 'amniotic_fluid',
                           'amniotic_fluid_method', 'efw', 'efw_formula']
