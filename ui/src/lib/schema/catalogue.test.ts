import { describe, expect, it } from 'vitest';
import { normalizeSearchText } from '$lib/format/searchText';
import { fixtureSchema } from '../../test/schemaFixture';
import { catalogueTemplatesFor, groupCatalogueByCategory, searchCatalogue } from './catalogue';

const schema = fixtureSchema();
const all = catalogueTemplatesFor(schema, 'morfologico2_tri');
const labels = (templates: { label: string }[]) => templates.map((template) => template.label);

describe('pathology catalogue', () => {
  it('offers the kind’s templates that are not deprecated, in document order', () => {
    expect(labels(all)).toEqual([
      'Ventriculomegalia',
      'Malformação de Dandy-Walker',
      'Cisto de plexo coroide',
      'Fenda labial',
      'Mioma ou massa uterina',
      'Drenagem venosa pulmonar anômala total',
      'Comunicação interventricular',
    ]);
    expect(labels(catalogueTemplatesFor(schema, 'ecocardiograma_fetal'))).toEqual([
      'Drenagem venosa pulmonar anômala total',
      'Comunicação interventricular',
      'Tetralogia de Fallot',
    ]);
    expect(catalogueTemplatesFor(schema, 'tireoide')).toEqual([]);
  });

  it.each([
    ['civ', ['Comunicação interventricular']],
    ['dilatacao', ['Ventriculomegalia']],
    ['  SISTEMA nervoso ', ['Ventriculomegalia', 'Malformação de Dandy-Walker', 'Cisto de plexo coroide']],
    ['nervoso sistema', []],
    ['comunicação', ['Comunicação interventricular']],
    ['labio', ['Fenda labial']],
    ['utero', ['Mioma ou massa uterina']],
    ['', labels(all)],
    ['   ', labels(all)],
  ])('search %j', (query, expected) => {
    expect(labels(searchCatalogue(all, query))).toEqual(expected);
  });

  it('groups by category in pt-BR order, labels sorted within', () => {
    const groups = groupCatalogueByCategory(all, '');
    expect(groups.map((group) => group.category)).toEqual([
      'Face',
      'Septos e conexões',
      'Sistema nervoso central',
      'Útero e anexos',
      'Vias de entrada e valvas',
    ]);
    expect(labels(groups[2]?.templates ?? [])).toEqual([
      'Cisto de plexo coroide',
      'Malformação de Dandy-Walker',
      'Ventriculomegalia',
    ]);
    expect(groupCatalogueByCategory(all, 'civ')).toEqual([
      { category: 'Septos e conexões', templates: [expect.objectContaining({ id: 'echo.chd.vsd' })] },
    ]);
  });

  it('normalizes search text by decomposition, mark removal, trimming and pt-BR lower case', () => {
    expect(normalizeSearchText('  Ecocardiografia FETAL  ')).toBe('ecocardiografia fetal');
    expect(normalizeSearchText('Útero, Ânus, Coração, Pâncreas')).toBe('utero, anus, coracao, pancreas');
    expect(normalizeSearchText('Cu\u0301pula')).toBe('cupula');
  });
});
