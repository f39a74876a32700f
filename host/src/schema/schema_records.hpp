/*
 * Plain value types with SchemaContract as the root, which owns the others by value, directly or
 * through nested records. Links between records are text keys, not pointers, so a tree can be
 * copied or dropped freely, but a key may name nothing until it has been checked. A std::optional
 * marks a member that can be without a value.
 */
#pragma once
// The typed view of a report-schema document, built only to decide whether a fetched document
// may replace the compiled-in one and dropped with that decision. Texts are kept exactly as the
// document gives them; content rules live in the rule files, not here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/parse.hpp"

namespace quillora::schema {

struct OptionItem {
  std::string value;
  std::string label;
  std::optional<std::string> detail;
};

struct ReferenceDependency {
  std::string setting_key;
  std::string value;
};

struct ReferenceSetting {
  std::string key;
  std::string label;
  std::string help;
  std::string default_value;
  std::vector<OptionItem> options;
  std::optional<ReferenceDependency> depends_on;
};

struct ExamTechnical {
  std::vector<OptionItem> routes;
  std::vector<OptionItem> transducers;
  std::string transducer_help;
};

struct Category {
  std::string id;
  std::string title;
  std::string subtitle;
  std::vector<std::string> report_kinds;
};

struct Group {
  std::string id;
  std::string title;
  std::string symbol;
  std::vector<std::string> field_keys;
};

struct TechnicalIndication {
  // Initialised so that a record built without a document holds false rather than an indeterminate
  // value.
  bool visible = false;
  bool required = false;
  std::string label;
  std::string help;
  std::optional<std::string> default_value;
  std::vector<OptionItem> options;
};

struct TechnicalDefaults {
  std::vector<std::string> route;
  std::vector<std::string> transducer;
};

struct Report {
  std::string report_kind;
  std::string title;
  std::string subtitle;
  std::string symbol;
  std::string window_label;
  std::vector<std::string> group_ids;
  std::vector<std::string> primary_field_keys;
  std::vector<std::string> reference_setting_keys;
  TechnicalIndication technical_indication;
  TechnicalDefaults technical_defaults;
};

enum class FieldInputKind { boolean, date, decimal, integer, long_text, options, text };
enum class CapturePolicy { ocr_allowed, manual_only };

// Two signed numbers, so [-10, 120] becomes lower -10 and upper 120. The type itself does not
// enforce that lower is at most upper.
struct IntegerBounds {
  std::int64_t lower = 0;
  std::int64_t upper = 0;
};

struct Field {
  std::string key;
  std::string label;
  std::optional<std::string> unit;
  FieldInputKind input = FieldInputKind::text;
  std::vector<OptionItem> options;
  CapturePolicy capture_policy = CapturePolicy::ocr_allowed;
  std::optional<std::string> help;
  // Eight bits without sign: the type holds 0 to 255, and an empty optional differs from 0 digits.
  std::optional<std::uint8_t> max_fraction_digits;
  std::optional<std::uint8_t> display_fraction_digits;
  std::optional<std::string> display_unit;
  std::optional<double> display_scale;
  std::optional<std::string> boolean_true_label;
  std::optional<std::string> boolean_false_label;
  std::optional<IntegerBounds> integer_bounds;
  std::optional<std::string> reason_for;
  // Kept as raw JSON because the record fixes no type for the value.
  std::optional<json::json> default_value;
  std::optional<std::vector<json::json>> visible_when;
};

struct SchemaContract {
  std::string schema_version;
  std::vector<Category> categories;
  std::vector<Report> reports;
  std::vector<Group> groups;
  std::vector<Field> fields;
  // A map holds each key once and iterates in ascending key order, whatever order the document
  // used.
  std::map<std::string, std::string> default_references;
  std::vector<ReferenceSetting> reference_settings;
  ExamTechnical exam_technical;
};

}  // namespace quillora::schema
