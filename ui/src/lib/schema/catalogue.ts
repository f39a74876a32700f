import { compareTextsBr, normalizeSearchText } from '$lib/format/searchText';
import type { PathologyTemplate, ReportSchemaDocument } from './document';

export interface CatalogueCategory {
  category: string;
  templates: PathologyTemplate[];
}

/** The templates offered for a report kind, in document order. */
export function catalogueTemplatesFor(schema: ReportSchemaDocument, reportKind: string): PathologyTemplate[] {
  return schema.pathology_catalog.templates.filter(
    (template) => !template.deprecated && template.report_kinds.includes(reportKind),
  );
}

/** Templates whose label, category and search terms contain the query as a single substring. */
export function searchCatalogue(templates: readonly PathologyTemplate[], query: string): PathologyTemplate[] {
  const needle = normalizeSearchText(query);
  if (needle === '') return [...templates];
  return templates.filter((template) =>
    normalizeSearchText([template.label, template.category, ...template.search_terms].join(' ')).includes(
      needle,
    ),
  );
}

/** The search result by category; categories and their templates in pt-BR order. */
export function groupCatalogueByCategory(
  templates: readonly PathologyTemplate[],
  query: string,
): CatalogueCategory[] {
  const byCategory = new Map<string, PathologyTemplate[]>();
  for (const template of searchCatalogue(templates, query)) {
    const group = byCategory.get(template.category);
    if (group) group.push(template);
    else byCategory.set(template.category, [template]);
  }
  return [...byCategory]
    .map(([category, members]) => ({
      category,
      templates: members.sort((a, b) => compareTextsBr(a.label, b.label)),
    }))
    .sort((a, b) => compareTextsBr(a.category, b.category));
}
