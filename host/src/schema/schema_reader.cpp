#include "schema/schema_reader.hpp"

#include "schema/record_reader.hpp"

namespace quillora::schema {
namespace reading {

template <>
struct Variants<FieldInputKind> {
  static constexpr std::array<std::string_view, 7> names = {
      "boolean", "date", "decimal", "integer", "long_text", "options", "text"};
};
template <>
struct Variants<CapturePolicy> {
  static constexpr std::array<std::string_view, 2> names = {"ocr_allowed", "manual_only"};
};

template <>
struct Table<OptionItem> {
  static constexpr std::string_view name = "OptionItem";
  static constexpr auto members() {
    using T = OptionItem;
    return std::make_tuple(required("value", &T::value), required("label", &T::label),
                           optional("detail", &T::detail));
  }
};

template <>
struct Table<ReferenceDependency> {
  static constexpr std::string_view name = "ReferenceDependency";
  static constexpr auto members() {
    using T = ReferenceDependency;
    return std::make_tuple(required("setting_key", &T::setting_key), required("value", &T::value));
  }
};

template <>
struct Table<ReferenceSetting> {
  static constexpr std::string_view name = "ReferenceSetting";
  static constexpr auto members() {
    using T = ReferenceSetting;
    return std::make_tuple(required("key", &T::key), required("label", &T::label),
                           required("help", &T::help), required("default_value", &T::default_value),
                           required("options", &T::options),
                           nullable("depends_on", &T::depends_on));
  }
};

template <>
struct Table<ExamTechnical> {
  static constexpr std::string_view name = "ExamTechnical";
  static constexpr auto members() {
    using T = ExamTechnical;
    return std::make_tuple(required("routes", &T::routes), required("transducers", &T::transducers),
                           required("transducer_help", &T::transducer_help));
  }
};

template <>
struct Table<Category> {
  static constexpr std::string_view name = "Category";
  static constexpr auto members() {
    using T = Category;
    return std::make_tuple(required("id", &T::id), required("title", &T::title),
                           required("subtitle", &T::subtitle),
                           required("report_kinds", &T::report_kinds));
  }
};

template <>
struct Table<Group> {
  static constexpr std::string_view name = "Group";
  static constexpr auto members() {
    using T = Group;
    return std::make_tuple(required("id", &T::id), required("title", &T::title),
                           required("symbol", &T::symbol), required("field_keys", &T::field_keys));
  }
};

template <>
struct Table<TechnicalIndication> {
  static constexpr std::string_view name = "TechnicalIndication";
  static constexpr auto members() {
    using T = TechnicalIndication;
    return std::make_tuple(required("visible", &T::visible), required("required", &T::required),
                           required("label", &T::label), required("help", &T::help),
                           nullable("default_value", &T::default_value),
                           required("options", &T::options));
  }
};

template <>
struct Table<TechnicalDefaults> {
  static constexpr std::string_view name = "TechnicalDefaults";
  static constexpr auto members() {
    using T = TechnicalDefaults;
    return std::make_tuple(required("route", &T::route), required("transducer", &T::transducer));
  }
};

template <>
struct Table<Report> {
  static constexpr std::string_view name = "Report";
  static constexpr auto members() {
    using T = Report;
    return std::make_tuple(required("report_kind", &T::report_kind), required("title", &T::title),
                           required("subtitle", &T::subtitle), required("symbol", &T::symbol),
                           required("window_label", &T::window_label),
                           required("group_ids", &T::group_ids),
                           required("primary_field_keys", &T::primary_field_keys),
                           required("reference_setting_keys", &T::reference_setting_keys),
                           required("technical_indication", &T::technical_indication),
                           required("technical_defaults", &T::technical_defaults));
  }
};

template <>
struct Table<Field> {
  static constexpr std::string_view name = "Field";
  static constexpr auto members() {
    using T = Field;
    return std::make_tuple(
        required("key", &T::key), required("label", &T::label), nullable("unit", &T::unit),
        required("input", &T::input), required("options", &T::options),
        required("capture_policy", &T::capture_policy), nullable("help", &T::help),
        nullable("max_fraction_digits", &T::max_fraction_digits),
        nullable("display_fraction_digits", &T::display_fraction_digits),
        nullable("display_unit", &T::display_unit), nullable("display_scale", &T::display_scale),
        nullable("boolean_true_label", &T::boolean_true_label),
        nullable("boolean_false_label", &T::boolean_false_label),
        nullable("integer_bounds", &T::integer_bounds), nullable("reason_for", &T::reason_for),
        optional("default_value", &T::default_value), optional("visible_when", &T::visible_when));
  }
};

template <>
struct Table<SchemaContract> {
  static constexpr std::string_view name = "SchemaContract";
  static constexpr auto members() {
    using T = SchemaContract;
    return std::make_tuple(required("schema_version", &T::schema_version),
                           required("categories", &T::categories), required("reports", &T::reports),
                           required("groups", &T::groups), required("fields", &T::fields),
                           required("default_references", &T::default_references),
                           required("reference_settings", &T::reference_settings),
                           required("exam_technical", &T::exam_technical));
  }
};

}  // namespace reading

Result<SchemaContract, ReadFailure> read_schema_contract(const json::json& value) {
  SchemaContract contract;
  if (auto err = reading::read_value(value, contract)) return *err;
  return contract;
}

template <class T>
std::optional<ReadFailure> read_schema_value(const json::json& value, T& out) {
  return reading::read_value(value, out);
}

template std::optional<ReadFailure> read_schema_value(const json::json&, OptionItem&);
template std::optional<ReadFailure> read_schema_value(const json::json&, ReferenceDependency&);
template std::optional<ReadFailure> read_schema_value(const json::json&, ReferenceSetting&);
template std::optional<ReadFailure> read_schema_value(const json::json&, ExamTechnical&);
template std::optional<ReadFailure> read_schema_value(const json::json&, Category&);
template std::optional<ReadFailure> read_schema_value(const json::json&, Group&);
template std::optional<ReadFailure> read_schema_value(const json::json&, TechnicalIndication&);
template std::optional<ReadFailure> read_schema_value(const json::json&, TechnicalDefaults&);
template std::optional<ReadFailure> read_schema_value(const json::json&, Report&);
template std::optional<ReadFailure> read_schema_value(const json::json&, Field&);
template std::optional<ReadFailure> read_schema_value(const json::json&, SchemaContract&);
template std::optional<ReadFailure> read_schema_value(const json::json&, FieldInputKind&);
template std::optional<ReadFailure> read_schema_value(const json::json&, CapturePolicy&);

}  // namespace quillora::schema
