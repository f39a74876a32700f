// Rules of the report kinds, the reference settings and the exam technique.
#include <unordered_map>

#include "schema/blank.hpp"
#include "schema/schema_rules.hpp"

namespace quillora::schema {
namespace {

using GroupMap = std::unordered_map<std::string_view, const std::vector<std::string>*>;

bool distinct_and_in(const std::vector<std::string>& texts, const KeySet& set) {
  return all_distinct(texts) && all_in_set(texts, set);
}

// A visible indication needs help and options; a hidden one may lack both but must not be
// required.
bool indication_passes(const TechnicalIndication& t) {
  if (is_blank(t.label)) return false;
  if (t.visible) {
    if (is_blank(t.help) || t.options.empty()) return false;
  } else if (t.required) {
    return false;
  }
  const auto values = member_texts(t.options, &OptionItem::value);
  if (!all_distinct(values)) return false;
  // No default is fine. A default on an indication without options fails, since the set is then
  // empty.
  return !t.default_value || key_set(values).contains(*t.default_value);
}

bool report_passes(const Report& r, const GroupMap& groups, const KeySet& group_ids,
                   const KeySet& setting_keys, const KeySet& route_values, const KeySet& transducer_values) {
  for (const auto* text : {&r.title, &r.subtitle, &r.symbol, &r.window_label}) {
    if (is_blank(*text)) return false;
  }
  if (!indication_passes(r.technical_indication)) return false;
  // A report needs at least one group, while its setting keys, routes and transducers may be empty
  // lists.
  if (r.group_ids.empty() || !distinct_and_in(r.group_ids, group_ids)) return false;
  if (!distinct_and_in(r.reference_setting_keys, setting_keys)) return false;
  if (!distinct_and_in(r.technical_defaults.route, route_values)) return false;
  if (!distinct_and_in(r.technical_defaults.transducer, transducer_values)) return false;
  // Joins the fields of the report's groups in order. Groups with fields a, b and b, c cannot
  // share a report, because b would appear twice.
  std::vector<std::string_view> field_list;
  for (const auto& id : r.group_ids) {
    const auto group = groups.find(id);
    if (group == groups.end()) return false;
    field_list.insert(field_list.end(), group->second->begin(), group->second->end());
  }
  if (!all_distinct(field_list)) return false;
  // Primary fields must come from this report's own groups; a key that exists elsewhere in the
  // schema is not enough.
  return distinct_and_in(r.primary_field_keys, key_set(field_list));
}

bool setting_passes(const ReferenceSetting& s, const SchemaContract& contract, const KeySet& setting_keys) {
  if (is_blank(s.label) || is_blank(s.help)) return false;
  const auto values = member_texts(s.options, &OptionItem::value);
  if (values.empty() || !all_distinct(values)) return false;
  if (!key_set(values).contains(s.default_value)) return false;
  // The default is stated twice, on the setting and in default_references, and both must agree.
  // Changing one alone makes the schema fail.
  const auto entry = contract.default_references.find(s.key);
  if (entry == contract.default_references.end() || entry->second != s.default_value) return false;
  for (const auto& option : s.options) {
    // The detail is optional in the record type but demanded for the options of a reference
    // setting.
    if (is_blank(option.label) || !option.detail || is_blank(*option.detail)) return false;
  }
  // A dependency must point to another existing setting and to a value which that setting offers.
  // Depending on value v of a setting with options u and w fails.
  if (const auto& dependency = s.depends_on) {
    if (dependency->setting_key == s.key || !setting_keys.contains(dependency->setting_key)) {
      return false;
    }
    for (const auto& other : contract.reference_settings) {
      if (other.key != dependency->setting_key) continue;
      for (const auto& option : other.options) {
        if (option.value == dependency->value) return true;
      }
      // Keys are already known to be distinct, so the first setting with this key settles the
      // answer.
      return false;
    }
    return false;
  }
  return true;
}

}  // namespace

bool validate_schema_reports(const SchemaContract& contract, const KeySet& group_ids,
                             const KeySet& setting_keys, const KeySet& route_values,
                             const KeySet& transducer_values) {
  // The map views the group ids and points at the field lists inside the contract, so the contract
  // must stay unchanged while it is used. emplace keeps the first of two equal ids, which is why
  // structure_passes checks them for duplicates beforehand.
  GroupMap groups;
  groups.reserve(contract.groups.size());
  for (const auto& group : contract.groups) groups.emplace(group.id, &group.field_keys);
  for (const auto& report : contract.reports) {
    if (!report_passes(report, groups, group_ids, setting_keys, route_values, transducer_values)) {
      return false;
    }
  }
  return true;
}

bool validate_reference_settings(const SchemaContract& contract, const KeySet& setting_keys) {
  // The key set serves quick membership tests, but each setting also gets the whole contract,
  // because a dependency has to look into another setting's options.
  for (const auto& setting : contract.reference_settings) {
    if (!setting_passes(setting, contract, setting_keys)) return false;
  }
  return true;
}

// An empty list passes here, so validate_exam_technical tests for that before calling.
bool validate_option_list(const std::vector<OptionItem>& options) {
  if (!all_distinct(member_texts(options, &OptionItem::value))) return false;
  for (const auto& option : options) {
    if (is_blank(option.value) || is_blank(option.label)) return false;
  }
  return true;
}

bool validate_exam_technical(const SchemaContract& contract) {
  const auto& t = contract.exam_technical;
  if (t.routes.empty() || t.transducers.empty() || is_blank(t.transducer_help)) return false;
  return validate_option_list(t.routes) && validate_option_list(t.transducers);
}

}  // namespace quillora::schema
