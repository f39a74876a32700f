/*
 * Maps the schema's JSON onto its C++ records and offers two ways in: the whole contract, or one
 * record or enumeration. EnumNames tables pair texts with enumerators, RecordSpec tuples pair JSON
 * member names with struct members, and IntegerBounds has a Reader written by hand. Reading starts
 * at SchemaContract and reaches the nested records through the types of its members. An empty
 * optional means success and a text means failure. The specialisations must stand above the
 * functions at the end, because those functions instantiate them. Ids and keys are not matched
 * against each other here.
 */
#include "schema/schema_reader.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "json/read.hpp"

// The schema's records and enumerations, declared for the JSON layer's one record reader. Their
// readers are instantiated only here.
namespace quillora::json {

// Texts accepted for a field's input kind. A new enumerator needs its own entry here and a larger
// array count, since an eighth entry in an array of seven does not compile.
template <>
struct EnumNames<schema::FieldInputKind> {
  using K = schema::FieldInputKind;
  static constexpr std::array<EnumName<K>, 7> names = {{{"boolean", K::boolean},
                                                        {"date", K::date},
                                                        {"decimal", K::decimal},
                                                        {"integer", K::integer},
                                                        {"long_text", K::long_text},
                                                        {"options", K::options},
                                                        {"text", K::text}}};
  // Checked while compiling, so a text entered twice stops the build instead of leaving two
  // enumerators competing for one name.
  static_assert(enum_names_distinct(names));
};
template <>
struct EnumNames<schema::CapturePolicy> {
  using P = schema::CapturePolicy;
  static constexpr std::array<EnumName<P>, 2> names = {
      {{"ocr_allowed", P::ocr_allowed}, {"manual_only", P::manual_only}}};
  static_assert(enum_names_distinct(names));
};

// The choice between field and nullable belongs to the declaration and does not follow from the
// member's type: detail is a std::optional yet uses field, while other optional members in these
// specs use nullable. Keep the helper as it is when editing a line.
template <>
struct RecordSpec<schema::OptionItem> {
  static constexpr std::string_view name = "OptionItem";
  static constexpr auto fields() {
    using T = schema::OptionItem;
    return std::make_tuple(field("value", &T::value), field("label", &T::label), field("detail", &T::detail));
  }
};

// The order of the tuple matters as well as the names, because a record given as an array is read
// in declaration order: ["a", "b"] would put "a" in setting_key and "b" in value.
template <>
struct RecordSpec<schema::ReferenceDependency> {
  static constexpr std::string_view name = "ReferenceDependency";
  static constexpr auto fields() {
    using T = schema::ReferenceDependency;
    return std::make_tuple(field("setting_key", &T::setting_key), field("value", &T::value));
  }
};

// Nests two other records: options is a list read through the OptionItem spec, and depends_on
// holds at most one ReferenceDependency. That default_value is one of the options is not checked
// by this declaration.
template <>
struct RecordSpec<schema::ReferenceSetting> {
  static constexpr std::string_view name = "ReferenceSetting";
  static constexpr auto fields() {
    using T = schema::ReferenceSetting;
    return std::make_tuple(field("key", &T::key), field("label", &T::label), field("help", &T::help),
                           field("default_value", &T::default_value), field("options", &T::options),
                           nullable("depends_on", &T::depends_on));
  }
};

// Both lists use the OptionItem spec, so a change to that spec affects routes and transducers
// together with the options of settings, indications and fields.
template <>
struct RecordSpec<schema::ExamTechnical> {
  static constexpr std::string_view name = "ExamTechnical";
  static constexpr auto fields() {
    using T = schema::ExamTechnical;
    return std::make_tuple(field("routes", &T::routes), field("transducers", &T::transducers),
                           field("transducer_help", &T::transducer_help));
  }
};

template <>
struct RecordSpec<schema::Category> {
  static constexpr std::string_view name = "Category";
  static constexpr auto fields() {
    using T = schema::Category;
    return std::make_tuple(field("id", &T::id), field("title", &T::title), field("subtitle", &T::subtitle),
                           field("report_kinds", &T::report_kinds));
  }
};

template <>
struct RecordSpec<schema::Group> {
  static constexpr std::string_view name = "Group";
  static constexpr auto fields() {
    using T = schema::Group;
    return std::make_tuple(field("id", &T::id), field("title", &T::title), field("symbol", &T::symbol),
                           field("field_keys", &T::field_keys));
  }
};

// Here default_value is nullable, unlike the plain text of the same name in ReferenceSetting, so
// an indication can have no default at all.
template <>
struct RecordSpec<schema::TechnicalIndication> {
  static constexpr std::string_view name = "TechnicalIndication";
  static constexpr auto fields() {
    using T = schema::TechnicalIndication;
    return std::make_tuple(field("visible", &T::visible), field("required", &T::required),
                           field("label", &T::label), field("help", &T::help),
                           nullable("default_value", &T::default_value), field("options", &T::options));
  }
};

// Both members are lists of texts in spite of their singular names.
template <>
struct RecordSpec<schema::TechnicalDefaults> {
  static constexpr std::string_view name = "TechnicalDefaults";
  static constexpr auto fields() {
    using T = schema::TechnicalDefaults;
    return std::make_tuple(field("route", &T::route), field("transducer", &T::transducer));
  }
};

// The id and key lists are read as plain texts, so an entry that names no existing group, field or
// setting still reads without error. The two technical members are whole nested records, not keys.
template <>
struct RecordSpec<schema::Report> {
  static constexpr std::string_view name = "Report";
  static constexpr auto fields() {
    using T = schema::Report;
    return std::make_tuple(field("report_kind", &T::report_kind), field("title", &T::title),
                           field("subtitle", &T::subtitle), field("symbol", &T::symbol),
                           field("window_label", &T::window_label), field("group_ids", &T::group_ids),
                           field("primary_field_keys", &T::primary_field_keys),
                           field("reference_setting_keys", &T::reference_setting_keys),
                           field("technical_indication", &T::technical_indication),
                           field("technical_defaults", &T::technical_defaults));
  }
};

// The first argument is the JSON name and the second the member it fills; nothing ties the two
// together but this list. Swapping two members of the same type, such as the two boolean labels,
// would still compile and would silently exchange their values.
template <>
struct RecordSpec<schema::Field> {
  static constexpr std::string_view name = "Field";
  static constexpr auto fields() {
    using T = schema::Field;
    return std::make_tuple(
        field("key", &T::key), field("label", &T::label), nullable("unit", &T::unit),
        field("input", &T::input), field("options", &T::options), field("capture_policy", &T::capture_policy),
        nullable("help", &T::help), nullable("max_fraction_digits", &T::max_fraction_digits),
        nullable("display_fraction_digits", &T::display_fraction_digits),
        nullable("display_unit", &T::display_unit), nullable("display_scale", &T::display_scale),
        nullable("boolean_true_label", &T::boolean_true_label),
        nullable("boolean_false_label", &T::boolean_false_label),
        nullable("integer_bounds", &T::integer_bounds), nullable("reason_for", &T::reason_for),
        field("default_value", &T::default_value), field("visible_when", &T::visible_when));
  }
};

// The root of the document. Every other record spec in this file is reached from one of these
// members, directly or through a nested record.
template <>
struct RecordSpec<schema::SchemaContract> {
  static constexpr std::string_view name = "SchemaContract";
  static constexpr auto fields() {
    using T = schema::SchemaContract;
    return std::make_tuple(field("schema_version", &T::schema_version), field("categories", &T::categories),
                           field("reports", &T::reports), field("groups", &T::groups),
                           field("fields", &T::fields), field("default_references", &T::default_references),
                           field("reference_settings", &T::reference_settings),
                           field("exam_technical", &T::exam_technical));
  }
};

// A pair of signed 64-bit integers, as a tuple of two.
template <>
struct Reader<schema::IntegerBounds> {
  static ReadError read(const json& v, schema::IntegerBounds& out, const ReadContext& ctx) {
    if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
    // Both shorter and longer arrays are refused: [1, 2, 3] gives "invalid length 3, expected a
    // tuple of size 2". The check also makes the two index accesses below valid.
    if (v.size() != 2) return "invalid length " + std::to_string(v.size()) + ", expected a tuple of size 2";
    std::int64_t pair[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
      // The full qualification is needed, because a plain read would find this struct's own read
      // first.
      if (auto err = quillora::json::read(v[i], pair[i], ctx)) return err;
    }
    // Written only after both numbers were read, so a failure on the second leaves out untouched.
    // The order is not checked: [5, 1] becomes lower 5 and upper 1.
    out = {pair[0], pair[1]};
    return std::nullopt;
  }
};

}  // namespace quillora::json

namespace quillora::schema {

// Fills a local contract, so a failure part way through drops the half-read records and the caller
// gets either a complete contract or the error text.
Result<SchemaContract, ReadFailure> read_schema_contract(const json::json& value) {
  SchemaContract contract;
  if (auto err = json::read(value, contract)) return *err;
  return contract;
}

// The header only declares this template, so a caller links only for the types instantiated below.
// A new record type needs a line there as well as its spec.
template <class T>
std::optional<ReadFailure> read_schema_value(const json::json& value, T& out) {
  return json::read(value, out);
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
