// The rules that the front end applies to the document as JSON, beyond what the typed reading
// already holds it to. A document that passes the host's rules but not these would leave the
// front end on its error screen while a sound compiled-in schema sits unused.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "schema/schema_rules.hpp"

namespace quillora::schema {
namespace {

using json::json;

// The integers a JavaScript number holds exactly.
constexpr std::int64_t kSafeInteger = 9'007'199'254'740'991;

// Unsigned values are compared as unsigned first, since a huge one read as int64 could turn
// negative and slip into the range. A number held as floating point is refused even when it is
// whole.
bool safe_integer(const json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::uint64_t{kSafeInteger};
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i >= -kSafeInteger && i <= kSafeInteger;
  }
  return false;
}

// safe_integer runs first, so the comparison with 0 only ever sees an integer.
bool positive_integer(const json& v) { return safe_integer(v) && v > 0; }
bool non_empty_text(const json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

bool texts(const json& v) {
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (!e.is_string()) return false;
  }
  return true;
}

// An object with exactly these keys.
bool exact_keys(const json& v, std::initializer_list<std::string_view> keys) {
  // Keys in an object are unique, so an equal count together with every listed key being present
  // leaves no room for an extra one.
  if (!v.is_object() || v.size() != keys.size()) return false;
  for (const auto key : keys) {
    if (!v.contains(key)) return false;
  }
  return true;
}

// A null pointer means the key is missing, while a JSON null comes back as a pointer to a null
// value. Callers rely on that difference. The pointer goes into the document and lives no longer
// than it.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Where a list of records stands, every element must be an object (no array forms).
bool objects(const json* list) {
  // A missing list fails, but an empty array passes.
  if (!list || !list->is_array()) return false;
  for (const auto& e : *list) {
    if (!e.is_object()) return false;
  }
  return true;
}

bool options_at(const json& record, std::string_view key) { return objects(member(record, key)); }

bool template_passes(const json& t) {
  // This check has to come first: the lookups with [] below are on a const object, where the key
  // must exist.
  if (!exact_keys(t, {"id", "label", "category", "report_kinds", "search_terms", "description_template",
                      "required_tokens", "status_field", "deprecated"})) {
    return false;
  }
  for (const auto key : {"id", "label", "category", "description_template"}) {
    if (!non_empty_text(t[key])) return false;
  }
  // A template must name at least one report kind, whereas its search terms and required tokens
  // may be empty lists.
  if (!texts(t["report_kinds"]) || t["report_kinds"].empty()) return false;
  if (!texts(t["search_terms"]) || !texts(t["required_tokens"])) return false;
  return (t["status_field"].is_null() || t["status_field"].is_string()) && t["deprecated"].is_boolean();
}

bool catalog_passes(const json* catalog) {
  // The null test guards the dereference, so a document without a catalog fails here and the
  // caller need not check.
  if (!catalog || !exact_keys(*catalog, {"version", "max_findings", "max_description_chars",
                                         "validation_messages", "templates"})) {
    return false;
  }
  const json& c = *catalog;
  if (!non_empty_text(c["version"]) || !positive_integer(c["max_findings"]) ||
      !positive_integer(c["max_description_chars"])) {
    return false;
  }
  const json& messages = c["validation_messages"];
  // With the key set fixed here, the loop below covers exactly these three messages.
  if (!exact_keys(messages, {"too_many_findings", "description_required", "description_too_long"})) {
    return false;
  }
  for (const auto& [key, text] : messages.items()) {
    if (!non_empty_text(text)) return false;
  }
  if (!c["templates"].is_array()) return false;
  for (const auto& t : c["templates"]) {
    if (!template_passes(t)) return false;
  }
  return true;
}

bool report_passes(const json& r) {
  const json* rgc = member(r, "requires_gestational_context");
  if (!rgc || !rgc->is_boolean()) return false;
  // The key may be missing, but an explicit null fails because it is present and not an object.
  const json* defaults = member(r, "clinical_defaults");
  if (defaults && !defaults->is_object()) return false;
  const json* indication = member(r, "technical_indication");
  const json* technique = member(r, "technical_defaults");
  if (!indication || !indication->is_object() || !technique || !technique->is_object()) return false;
  return options_at(*indication, "options");
}

bool field_passes(const json& f) {
  // Missing, null and text are all accepted; any other type fails.
  const json* compact = member(f, "compact_label");
  if (compact && !compact->is_null() && !compact->is_string()) return false;
  for (const auto key : {"input", "capture_policy"}) {
    const json* value = member(f, key);
    if (!value || !value->is_string()) return false;
  }
  if (!options_at(f, "options")) return false;
  // Only the number's form is checked here. The limits that depend on the input kind are in
  // fraction_digits_and_bounds.
  for (const auto key : {"max_fraction_digits", "display_fraction_digits"}) {
    const json* digits = member(f, key);
    if (digits && !digits->is_null() && !safe_integer(*digits)) return false;
  }
  // Takes exactly two safe integers, such as [0, 40]. Their order is not looked at here but in the
  // typed field rules.
  if (const json* bounds = member(f, "integer_bounds"); bounds && !bounds->is_null()) {
    if (!bounds->is_array() || bounds->size() != 2) return false;
    if (!safe_integer((*bounds)[0]) || !safe_integer((*bounds)[1])) return false;
  }
  // This range is narrower than the typed rule's: 9007199254740992 fits a signed 64-bit integer
  // but fails here.
  const json* preset = member(f, "default_value");
  return !preset || preset->is_null() || safe_integer(*preset);
}

// Refuses a missing list or a non-object element before the first call, so the predicates passed
// in can take an object for granted.
bool each(const json* list, bool (*passes)(const json&)) {
  if (!objects(list)) return false;
  for (const auto& e : *list) {
    if (!passes(e)) return false;
  }
  return true;
}

bool setting_passes(const json& s) { return options_at(s, "options"); }

}  // namespace

bool passes_document_rules(const json& document) {
  if (!document.is_object()) return false;
  if (!catalog_passes(member(document, "pathology_catalog"))) return false;
  // Categories and groups need only be lists of objects at this point; their texts and references
  // are held to the rules in acceptance.cpp.
  if (!objects(member(document, "categories")) || !objects(member(document, "groups"))) return false;
  if (!each(member(document, "reports"), report_passes)) return false;
  if (!each(member(document, "fields"), field_passes)) return false;
  if (!each(member(document, "reference_settings"), setting_passes)) return false;
  const json* technique = member(document, "exam_technical");
  return technique && technique->is_object() && options_at(*technique, "routes") &&
         options_at(*technique, "transducers");
}

}  // namespace quillora::schema
