/*
 * Decides on a fetched schema through a chain of checks that ends at the first failure. Both
 * documents are read into SchemaContract records, the version and report kinds are compared
 * between the two, and the remaining rules look at the fetched document alone. The key sets built
 * on the way view strings inside the contracts, which therefore stay alive as locals until the
 * answer is known.
 */
#include "schema/acceptance.hpp"

#include "schema/blank.hpp"
#include "schema/schema_reader.hpp"
#include "schema/schema_rules.hpp"
#include "schema/version_order.hpp"

namespace quillora::schema {
namespace {

// Only the loss of a kind is refused. With embedded kinds A and B, a fetched A, B, C passes and a
// fetched A, C fails.
bool keeps_report_kinds(const SchemaContract& fetched, const SchemaContract& embedded) {
  const KeySet kinds = key_set(member_texts(fetched.reports, &Report::report_kind));
  for (const auto& report : embedded.reports) {
    if (!kinds.contains(report.report_kind)) return false;
  }
  return true;
}

bool categories_pass(const SchemaContract& c, const KeySet& report_kinds) {
  for (const auto& category : c.categories) {
    if (is_blank(category.title) || is_blank(category.subtitle)) return false;
    // all_in_set accepts an empty list, so emptiness has to be refused separately.
    if (category.report_kinds.empty() || !all_distinct(category.report_kinds)) return false;
    if (!all_in_set(category.report_kinds, report_kinds)) return false;
  }
  return true;
}

bool groups_pass(const SchemaContract& c, const KeySet& field_keys) {
  for (const auto& group : c.groups) {
    if (is_blank(group.title) || is_blank(group.symbol)) return false;
    if (group.field_keys.empty() || !all_distinct(group.field_keys)) return false;
    if (!all_in_set(group.field_keys, field_keys)) return false;
  }
  return true;
}

bool structure_passes(const SchemaContract& c) {
  if (is_blank(c.schema_version)) return false;
  const auto kinds = member_texts(c.reports, &Report::report_kind);
  const auto group_ids = member_texts(c.groups, &Group::id);
  const auto field_keys = member_texts(c.fields, &Field::key);
  const auto setting_keys = member_texts(c.reference_settings, &ReferenceSetting::key);
  // Duplicates must be caught on the lists: once the texts are in a KeySet, repeats have merged
  // and no later check can see them.
  if (!all_distinct(member_texts(c.categories, &Category::id)) || !all_distinct(kinds) ||
      !all_distinct(group_ids) || !all_distinct(field_keys) || !all_distinct(setting_keys)) {
    return false;
  }
  const KeySet kind_set = key_set(kinds);
  const KeySet group_set = key_set(group_ids);
  const KeySet field_set = key_set(field_keys);
  const KeySet setting_set = key_set(setting_keys);
  const KeySet route_set = key_set(member_texts(c.exam_technical.routes, &OptionItem::value));
  const KeySet transducer_set = key_set(member_texts(c.exam_technical.transducers, &OptionItem::value));

  return categories_pass(c, kind_set) && groups_pass(c, field_set) &&
         validate_schema_reports(c, group_set, setting_set, route_set, transducer_set) &&
         validate_schema_fields(c.fields, field_set) && validate_reference_settings(c, setting_set) &&
         validate_exam_technical(c) &&
         set_equals(referenced_keys(c.categories, &Category::report_kinds), kind_set) &&
         set_equals(referenced_keys(c.reports, &Report::group_ids), group_set) &&
         set_equals(referenced_keys(c.groups, &Group::field_keys), field_set) &&
         set_equals(map_key_set(c.default_references), setting_set);
}

}  // namespace

bool accept_network_schema(const json::json& fetched, const json::json& embedded) {
  auto fetched_contract = read_schema_contract(fetched);
  if (!fetched_contract) return false;
  auto embedded_contract = read_schema_contract(embedded);
  if (!embedded_contract) return false;
  if (!version_not_older(fetched_contract->schema_version, embedded_contract->schema_version)) {
    return false;
  }
  if (!keeps_report_kinds(*fetched_contract, *embedded_contract)) return false;
  // The document rules take the raw JSON because the typed reader skips keys that its tables do
  // not know.
  return structure_passes(*fetched_contract) && passes_document_rules(fetched);
}

}  // namespace quillora::schema
