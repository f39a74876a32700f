#pragma once
// The structural rules of a fetched schema. Each answers only true or false and stops at the
// first record that breaks a rule; nothing records which rule failed.
#include <cstdint>
#include <optional>
#include <vector>

#include "schema/key_set.hpp"
#include "schema/schema_records.hpp"

namespace quillora::schema {

// Extra fraction digits a display unit may show: log10 of a power-of-ten scale >= 1, else 0.
std::uint32_t scale_digits(std::optional<double> display_scale);

bool validate_schema_fields(const std::vector<Field>& fields, const KeySet& field_keys);

bool validate_schema_reports(const SchemaContract& contract, const KeySet& group_ids,
                             const KeySet& setting_keys, const KeySet& route_values,
                             const KeySet& transducer_values);
bool validate_reference_settings(const SchemaContract& contract, const KeySet& setting_keys);
bool validate_exam_technical(const SchemaContract& contract);
// For a non-empty list: distinct values, none blank, no blank label.
bool validate_option_list(const std::vector<OptionItem>& options);

// The front end's own rules on the document as JSON (object forms only, enumerations as texts,
// a sound pathology catalogue, integers it can hold exactly): a document that breaks them
// would stop the front end, so the host never answers it.
bool passes_document_rules(const json::json& document);

}  // namespace quillora::schema
