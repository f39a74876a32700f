// Reading the records of a report-schema document: object and array forms, required, nullable
// and optional members, the numeric members, enumerations, and failures that fail the whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "json/read.hpp"
#include "schema/schema_reader.hpp"

namespace quillora::schema {
namespace {

using nlohmann::json;

// Gives the record types one common signature, so they can share a table. The value read is
// dropped and just the failure text comes back, with an empty optional meaning that the read
// succeeded.
template <class T>
std::optional<std::string> read_as(const json& v) {
  T out{};
  return read_schema_value(v, out);
}

// Keyed by the name a case gives in `record`. The lookup uses `at`, which throws on a name not
// listed here, so a new record type needs an entry before cases can use it.
const std::map<std::string, std::function<std::optional<std::string>(const json&)>> kReaders = {
    {"OptionItem", read_as<OptionItem>},
    {"ReferenceSetting", read_as<ReferenceSetting>},
    {"ReferenceDependency", read_as<ReferenceDependency>},
    {"ExamTechnical", read_as<ExamTechnical>},
    {"Category", read_as<Category>},
    {"Group", read_as<Group>},
    {"Report", read_as<Report>},
    {"TechnicalIndication", read_as<TechnicalIndication>},
    {"TechnicalDefaults", read_as<TechnicalDefaults>},
    {"Field", read_as<Field>},
    {"SchemaContract", read_as<SchemaContract>},
    {"FieldInputKind", read_as<FieldInputKind>},
};

// `text` must be well-formed JSON, because it is parsed before the reader sees it and a syntax
// error would throw. `failure` is a fragment of the expected message, not necessarily the whole of
// it.
struct Case {
  std::string record;
  std::string text;
  std::string failure;  // empty: reads
};

// Runs each case through the reader its record names. The message is searched for the fragment, so
// a case can quote just the part that matters to it, such as "expected a string".
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto failure = kReaders.at(c.record)(json::parse(c.text));
    if (c.failure.empty()) {
      EXPECT_FALSE(failure) << c.record << " " << c.text << ": " << failure.value_or("");
    } else {
      // Fatal because the next line dereferences the optional. It leaves this helper, so the
      // remaining cases of the table are skipped while the calling test carries on after `run`.
      ASSERT_TRUE(failure) << c.record << " " << c.text;
      EXPECT_NE(failure->find(c.failure), std::string::npos) << c.text << ": " << *failure;
    }
  }
}

const std::string kTechnique =
    R"({"visible":false,"required":false,"label":"Indicação clínica","help":"","default_value":null,"options":[]})";
const std::string kDefaults = R"({"route":[],"transducer":["linear"]})";
// Builds a complete report and puts `extra` just before the closing brace, so a non-empty `extra`
// must start with a comma. When it repeats a member, the parser keeps the later value:
// `,"group_ids":["a",1]` replaces ["mamas"], which lets one helper both add and override members.
std::string report_with(const std::string& extra) {
  return R"({"report_kind":"mamas","title":"Mamas","subtitle":"s","symbol":"x","window_label":"w",)"
         R"("group_ids":["mamas"],"primary_field_keys":[],"reference_setting_keys":[],)"
         R"("technical_indication":)" +
         kTechnique + R"(,"technical_defaults":)" + kDefaults + extra + "}";
}
// The members without their braces, so that more can be appended. These are the fifteen that a
// field must carry; `visible_when` and `default_value` are left out because an object may omit
// them.
const std::string kField =
    R"("key":"bpd","label":"Diâmetro biparietal","unit":"mm","input":"decimal","options":[],)"
    R"("capture_policy":"ocr_allowed","help":null,"max_fraction_digits":2,"display_fraction_digits":2,)"
    R"("display_unit":null,"display_scale":null,"boolean_true_label":null,"boolean_false_label":null,)"
    R"("integer_bounds":null,"reason_for":null)";
// Takes the same kind of edit as `report_with`: a leading comma, with a repeated member overriding
// the one in `kField`.
std::string field_with(const std::string& edit) { return "{" + kField + edit + "}"; }
// Removes a member through a parsed copy and turns it back into text, since a case holds text.
// Overriding with null would not do here: null and absent are different inputs for the nullable
// members.
std::string field_without(const std::string& key) {
  json f = json::parse(field_with(""));
  f.erase(key);
  return f.dump();
}

// The object form matches members by exact name and ignores names it does not know, so `Value`
// leaves `value` missing. The array form goes by position and needs the full count: `detail` may
// be left out of an object, but ["linear","Linear"] fails with length 2 where 3 are expected.
TEST(SchemaReading, OptionsSettingsAndTechnique) {
  // `detail` may be null or absent, whereas `depends_on` may be null but must be there. Reading
  // checks shape and not meaning: the default `zz` reads although the one option offered is `a`. A
  // failure inside a nested record surfaces as the failure of the outer one, so an empty
  // `depends_on` object reports `setting_key`, and reports `value` once the first is supplied.
  run({
      {"OptionItem", R"({"value":"linear","label":"Linear"})", ""},
      {"OptionItem", R"({"value":"linear","label":"Linear","detail":null,"extra":[1]})", ""},
      {"OptionItem", R"(["linear","Linear",null])", ""},
      {"OptionItem", R"(["linear","Linear"])",
       "invalid length 2, expected struct OptionItem with 3 elements"},
      {"OptionItem", R"(["linear","Linear",null,"x"])", "invalid length 4, expected fewer elements in array"},
      {"OptionItem", R"({"value":"linear","label":"Linear","detail":3})",
       "invalid type: integer `3`, expected a string"},
      {"OptionItem", R"({"value":null,"label":"Linear"})", "expected a string"},
      {"OptionItem", R"({"value":7,"label":"Linear"})", "expected a string"},
      {"OptionItem", R"({"Value":"linear","label":"Linear"})", "missing field `value`"},
      {"OptionItem", R"("linear")", "expected struct OptionItem"},
      {"OptionItem", R"(null)", "invalid type: null, expected struct OptionItem"},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"a","options":[],"depends_on":null})", ""},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"zz","options":[["a","A","d"]],"depends_on":["k2","v"]})",
       ""},
      {"ReferenceSetting", R"({"key":"k","label":"l","help":"h","default_value":"a","options":[]})",
       "missing field `depends_on`"},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"a","options":null,"depends_on":null})",
       "expected a sequence"},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"a","options":{},"depends_on":null})",
       "expected a sequence"},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"a","options":[],"depends_on":{}})",
       "missing field `setting_key`"},
      {"ReferenceSetting",
       R"({"key":"k","label":"l","help":"h","default_value":"a","options":[],"depends_on":{"setting_key":"x"}})",
       "missing field `value`"},
      {"ReferenceSetting", R"(["k","l","h","a",[],null])", ""},
      {"ReferenceSetting", R"(["k","l","h","a",[]])", "expected struct ReferenceSetting with 6 elements"},
      {"ReferenceDependency", R"(["amniotic_fluid_method","amniotic_fluid_index"])", ""},
      {"ExamTechnical", R"({"routes":[],"transducers":[],"transducer_help":"t"})", ""},
      {"ExamTechnical", R"({"routes":[],"transducers":[]})", "missing field `transducer_help`"},
      {"ExamTechnical", R"({"routes":[],"transducers":[],"transducer_help":null})", "expected a string"},
  });
}

// Strings are not judged by content, so a title of two spaces reads, while null or a number in its
// place fails. Booleans are not converted: "true", 1 and null are each refused for `visible`.
TEST(SchemaReading, CategoriesGroupsAndReports) {
  // Lists are checked element by element, so the 3 after "bcf" fails the whole group, but an empty
  // list reads. With several members missing the message names the first in declaration order: an
  // empty `TechnicalDefaults` object reports `route`, not `transducer`.
  run({
      {"Category", R"({"id":"o","title":"O","subtitle":"s","report_kinds":[],"symbol":7})", ""},
      {"Category", R"({"id":"o","title":"O","subtitle":"s","report_kinds":"obstetrico1_tri"})",
       "expected a sequence"},
      {"Category", R"({"id":"o","Title":"O","subtitle":"s","report_kinds":[]})", "missing field `title`"},
      {"Category", R"({"id":"o","title":null,"subtitle":"s","report_kinds":[]})", "expected a string"},
      {"Category", R"({"id":"o","title":"  ","subtitle":"s","report_kinds":[]})", ""},
      {"Group", R"(["fetal_sex","Sexo fetal aparente","figure.child",["sexo_fetal"]])", ""},
      {"Group", R"(["fetal_sex","Sexo fetal aparente","figure.child"])", "with 4 elements"},
      {"Group", R"(["fetal_sex","Sexo fetal aparente","figure.child",["sexo_fetal"],1])", "fewer elements"},
      {"Group", R"(["fetal_sex","Sexo fetal aparente","figure.child","sexo_fetal"])", "expected a sequence"},
      {"Group", R"({"id":"g","title":"G","field_keys":[]})", "missing field `symbol`"},
      {"Group", R"({"id":"g","title":"G","symbol":null,"field_keys":[]})", "expected a string"},
      {"Group", R"({"id":"g","title":"G","symbol":"s","field_keys":["bcf",3]})", "expected a string"},
      {"Report", report_with(""), ""},
      {"Report", report_with(R"(,"requires_gestational_context":"yes","clinical_defaults":null)"), ""},
      {"Report", report_with(R"(,"group_ids":[])"), ""},
      {"Report", report_with(R"(,"group_ids":["a",1])"), "expected a string"},
      {"Report", report_with(R"(,"reference_setting_keys":null)"), "expected a sequence"},
      {"TechnicalIndication", R"({"visible":true,"required":false,"label":"l","help":"h","options":[]})",
       "missing field `default_value`"},
      {"TechnicalIndication",
       R"({"visible":true,"required":false,"label":"l","help":"h","default_value":3,"options":[]})",
       "expected a string"},
      {"TechnicalIndication",
       R"({"visible":"true","required":false,"label":"l","help":"h","default_value":null,"options":[]})",
       "expected a boolean"},
      {"TechnicalIndication",
       R"({"visible":1,"required":false,"label":"l","help":"h","default_value":null,"options":[]})",
       "expected a boolean"},
      {"TechnicalIndication",
       R"({"visible":null,"required":false,"label":"l","help":"h","default_value":null,"options":[]})",
       "expected a boolean"},
      {"TechnicalIndication", R"([true,false,"l","h",null,[]])", ""},
      {"TechnicalDefaults", R"([["transabdominal"],["convexo"]])", ""},
      {"TechnicalDefaults", R"({"transducer":["linear"]})", "missing field `route`"},
      {"TechnicalDefaults", R"({})", "missing field `route`"},
  });
  // A report in array form reads like its object form.
  json object = json::parse(report_with(""));
  // The names are written out because array elements are matched by position, so they must follow
  // the record's declaration order. Iterating over the object would give them sorted by key
  // instead.
  json array = json::array();
  for (const char* key :
       {"report_kind", "title", "subtitle", "symbol", "window_label", "group_ids", "primary_field_keys",
        "reference_setting_keys", "technical_indication", "technical_defaults"}) {
    array.push_back(object[key]);
  }
  Report from_object, from_array;
  ASSERT_FALSE(read_schema_value(object, from_object));
  ASSERT_FALSE(read_schema_value(array, from_array));
  // `technical_defaults` is the last element and `window_label` sits in the middle, so a shift in
  // position would show in one or the other.
  EXPECT_EQ(from_array.technical_defaults.transducer, from_object.technical_defaults.transducer);
  EXPECT_EQ(from_array.window_label, "w");
  // Nine of the ten elements are left, which must fail: the array form has no default for a
  // missing tail.
  array.erase(array.size() - 1);
  EXPECT_TRUE(read_schema_value(array, from_array));
}

// Covers each kind of member a field has. A present `visible_when` must be an array or null, but
// its elements are not examined, so [1,"x"] reads; an object in its place does not.
TEST(SchemaReading, FieldMembers) {
  // Digit counts are unsigned 8-bit: 255 reads, 256 and -1 do not, and 2.0 is refused for being
  // written as a floating-point number. `display_scale` is a double and takes the integer 10.
  // Bounds are exactly two signed 64-bit integers, so 9223372036854775808 is one too large, yet
  // [6,0] reads because their order is not checked. An enumeration is a string or an object with
  // one key whose value is null: {"decimal":null} reads like "decimal", and two keys fail.
  std::vector<Case> cases = {
      {"Field", field_with(""), ""},
      {"Field", field_with(R"(,"compact_label":{"x":1},"Key":"y")"), ""},
      {"Field", field_with(R"(,"default_value":"abc","visible_when":[1,"x"])"), ""},
      {"Field", field_with(R"(,"visible_when":null,"default_value":null)"), ""},
      {"Field", field_with(R"(,"visible_when":{"op":"present","field":"x"})"), "expected a sequence"},
      {"Field", field_with(R"(,"label":null)"), "expected a string"},
      {"Field", field_with(R"(,"label":"")"), ""},
      {"Field", field_with(R"(,"max_fraction_digits":255)"), ""},
      {"Field", field_with(R"(,"max_fraction_digits":256)"), "expected u8"},
      {"Field", field_with(R"(,"max_fraction_digits":-1)"), "expected u8"},
      {"Field", field_with(R"(,"max_fraction_digits":2.0)"), "floating point `2.0`, expected u8"},
      {"Field", field_with(R"(,"display_fraction_digits":"2")"), "expected u8"},
      {"Field", field_with(R"(,"display_scale":10)"), ""},
      {"Field", field_with(R"(,"display_scale":"10")"), "expected f64"},
      {"Field", field_with(R"(,"integer_bounds":[0,6])"), ""},
      {"Field", field_with(R"(,"integer_bounds":[6,0])"), ""},
      {"Field", field_with(R"(,"integer_bounds":[-9223372036854775808,9223372036854775807])"), ""},
      {"Field", field_with(R"(,"integer_bounds":[0,9223372036854775808])"), "expected i64"},
      {"Field", field_with(R"(,"integer_bounds":[0])"), "invalid length 1"},
      {"Field", field_with(R"(,"integer_bounds":[0,6,9])"), "invalid length 3"},
      {"Field", field_with(R"(,"integer_bounds":[0.0,6])"), "expected i64"},
      {"Field", field_with(R"(,"integer_bounds":[null,6])"), "expected i64"},
      {"Field", field_with(R"(,"integer_bounds":{"min":0,"max":6})"), "expected a tuple"},
      {"Field", field_with(R"(,"input":{"decimal":null})"), ""},
      {"Field", field_with(R"(,"input":"Decimal")"), "unknown variant `Decimal`"},
      {"Field", field_with(R"(,"input":{})"), "expected an enum"},
      {"Field", field_with(R"(,"input":{"decimal":null,"text":null})"), "expected an enum"},
      {"Field", field_with(R"(,"input":{"decimal":true})"), "expected unit variant"},
      {"Field", field_with(R"(,"input":["decimal"])"), "expected an enum"},
      {"Field", field_with(R"(,"input":null)"), "expected an enum"},
      {"Field", field_with(R"(,"capture_policy":"manual_only")"), ""},
      {"Field", field_with(R"(,"capture_policy":"manual")"), "unknown variant"},
      {"Field", field_with(R"(,"options":null)"), "expected a sequence"},
      {"Field", R"("bpd")", "expected struct Field"},
      {"Field", "true", "expected struct Field"},
  };
  // Every nullable member must be present; null reads as absent.
  for (const char* key :
       {"unit", "help", "max_fraction_digits", "display_fraction_digits", "display_unit", "display_scale",
        "boolean_true_label", "boolean_false_label", "integer_bounds", "reason_for"}) {
    // The message must name the erased key, so a reader that reported another member as missing
    // would not pass.
    cases.push_back({"Field", field_without(key), "missing field `" + std::string(key) + "`"});
  }
  // A member that cannot be null gives the same message when it is absent.
  cases.push_back({"Field", field_without("key"), "missing field `key`"});
  run(cases);

  Field f;
  // The integer 10 has to arrive as the double 10.0, and the appended `input` replaces the
  // "decimal" of `kField`.
  ASSERT_FALSE(read_schema_value(json::parse(field_with(R"(,"display_scale":10,"input":"integer")")), f));
  EXPECT_EQ(f.input, FieldInputKind::integer);
  EXPECT_EQ(f.display_scale, 10.0);
  // An empty condition list is kept apart from no list: the optional holds a value, and that value
  // is empty. `default_value`, absent from the text, stays unset.
  ASSERT_FALSE(read_schema_value(json::parse(field_with(R"(,"visible_when":[])")), f));
  ASSERT_TRUE(f.visible_when.has_value());
  EXPECT_TRUE(f.visible_when->empty());
  EXPECT_FALSE(f.default_value.has_value());

  // Seventeen values in declaration order read like the object; sixteen or eighteen fail.
  json array =
      json::array({"bpd", "Diâmetro biparietal", "mm", "decimal", json::array(), "ocr_allowed", nullptr, 2, 2,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  // The last two nulls stand for `visible_when` and `default_value`. An object may drop them, but
  // an array has to fill their places.
  ASSERT_FALSE(read_schema_value(array, f));
  EXPECT_EQ(f.max_fraction_digits, 2);
  array.push_back(nullptr);
  EXPECT_TRUE(read_schema_value(array, f));
  // Two erasures, because the array holds eighteen elements here. One would just restore the
  // seventeen that read.
  array.erase(array.size() - 1);
  array.erase(array.size() - 1);
  EXPECT_TRUE(read_schema_value(array, f));
}

// Each name reads to its own value, whatever the enumerations' order.
TEST(SchemaReading, KindsAndPoliciesByName) {
  // Each name is paired with its enumerator by hand, so reordering the enumeration cannot shift
  // the expectation along with the code under test.
  const std::vector<std::pair<std::string, FieldInputKind>> kinds = {{"boolean", FieldInputKind::boolean},
                                                                     {"date", FieldInputKind::date},
                                                                     {"decimal", FieldInputKind::decimal},
                                                                     {"integer", FieldInputKind::integer},
                                                                     {"long_text", FieldInputKind::long_text},
                                                                     {"options", FieldInputKind::options},
                                                                     {"text", FieldInputKind::text}};
  for (const auto& [name, kind] : kinds) {
    // The target starts at a value other than the expected one. A read that reported success
    // without storing anything would otherwise pass whenever the two happened to agree.
    FieldInputKind read = kind == FieldInputKind::text ? FieldInputKind::boolean : FieldInputKind::text;
    ASSERT_FALSE(read_schema_value(json(name), read)) << name;
    EXPECT_EQ(read, kind) << name;
  }
  for (const auto& [name, policy] : std::vector<std::pair<std::string, CapturePolicy>>{
           {"ocr_allowed", CapturePolicy::ocr_allowed}, {"manual_only", CapturePolicy::manual_only}}) {
    Field f;
    // Starts from the opposite policy for the same reason, since with two values a default would
    // already be right for one of them.
    f.capture_policy =
        policy == CapturePolicy::ocr_allowed ? CapturePolicy::manual_only : CapturePolicy::ocr_allowed;
    // The policy is read as a member of a field, and the appended text overrides the `ocr_allowed`
    // that `kField` carries. For "manual_only" it is `,"capture_policy":"manual_only"`.
    ASSERT_FALSE(read_schema_value(json::parse(field_with(R"(,"capture_policy":")" + name + "\"")), f))
        << name;
    EXPECT_EQ(f.capture_policy, policy) << name;
  }
}

// A table that names a value twice, or a name twice, is refused where it is declared.
enum class Pair { a, b };
// Checked at compile time, so a change that breaks the rule stops the build before a test runs.
// Two names for two values is the accepted case.
static_assert(quillora::json::enum_names_distinct(std::array<quillora::json::EnumName<Pair>, 2>{
    {{"a", Pair::a}, {"b", Pair::b}}}));
// The names differ but both stand for `Pair::a`, so that value would have two names.
static_assert(!quillora::json::enum_names_distinct(std::array<quillora::json::EnumName<Pair>, 2>{
    {{"a", Pair::a}, {"b", Pair::a}}}));
// The reverse: the name "a" stands for two values, so reading it would have no single answer.
static_assert(!quillora::json::enum_names_distinct(std::array<quillora::json::EnumName<Pair>, 2>{
    {{"a", Pair::a}, {"a", Pair::b}}}));

// One bad member anywhere gives an error and no contract. The test starts from a document that
// reads, changes one thing at a time, and then repeats the length checks on the array form.
TEST(SchemaReading, TheDocumentFailsAsAWhole) {
  // Holds the eight required members, each as empty as its type permits. An empty version string
  // and empty lists read, so a failure further down comes from the edit made to a copy and not
  // from this base.
  const json minimal =
      json::parse(R"({"schema_version":"","categories":[],"reports":[],"groups":[],"fields":[],)"
                  R"("default_references":{},"reference_settings":[],)"
                  R"("exam_technical":{"routes":[],"transducers":[],"transducer_help":"t"}})");
  // `value` is set under `key`, replacing a member or adding one. An empty `failure` means that
  // the document must still read.
  struct Edit {
    std::string key;
    json value;
    std::string failure;
  };
  // The first two edits add names the contract does not know, so even a string in place of the
  // catalog reads, and `Schema_version` does not stand in for `schema_version`. The references
  // form a map whose values must be strings, and null is refused there both as the map and as a
  // value. A null element in `reports` or `categories` fails the document, not just that element.
  const Edit edits[] = {
      {"pathology_catalog", "broken", ""},
      {"Schema_version", 1, ""},
      {"default_references", json::object({{"crl", "x"}}), ""},
      {"default_references", nullptr, "expected a map"},
      {"default_references", json::object({{"crl", 1}}), "expected a string"},
      {"default_references", json::object({{"crl", nullptr}}), "expected a string"},
      {"reports", json::object(), "expected a sequence"},
      {"reports", json::array({nullptr}), "expected struct Report"},
      {"categories", json::array({nullptr}), "expected struct Category"},
      {"groups", json::object(), "expected a sequence"},
      {"exam_technical", "t", "expected struct ExamTechnical"},
      {"schema_version", 2026, "expected a string"},
  };
  // Each edit works on a fresh copy, so one edit cannot mask or cause the failure of the next.
  for (const auto& e : edits) {
    json doc = minimal;
    doc[e.key] = e.value;
    const auto result = read_schema_contract(doc);
    if (e.failure.empty()) {
      EXPECT_TRUE(result.ok()) << e.key << ": " << result.error();
    } else {
      // Fatal, because the line after it reads the error, which belongs to a failed result.
      ASSERT_FALSE(result.ok()) << e.key;
      EXPECT_NE(result.error().find(e.failure), std::string::npos) << result.error();
    }
  }
  for (const char* key : {"schema_version", "categories", "reports", "groups", "fields", "default_references",
                          "reference_settings", "exam_technical"}) {
    json missing = minimal;
    missing.erase(key);
    const auto result = read_schema_contract(missing);
    ASSERT_FALSE(result.ok()) << key;
    // Compared in full and not by fragment, so the message for a top-level member carries no
    // prefix or path.
    EXPECT_EQ(result.error(), "missing field `" + std::string(key) + "`");
    // None of the eight members is nullable, so null must fail as absence does. Just the failure
    // is checked, since the wording depends on the type expected.
    json null_member = minimal;
    null_member[key] = nullptr;
    EXPECT_FALSE(read_schema_contract(null_member).ok()) << key;
  }
  // The elements follow the contract's declaration order, because the array form has no names to
  // match them by.
  json array = json::array();
  for (const char* key : {"schema_version", "categories", "reports", "groups", "fields", "default_references",
                          "reference_settings", "exam_technical"}) {
    array.push_back(minimal[key]);
  }
  EXPECT_TRUE(read_schema_contract(array).ok());
  array.push_back(1);
  // Too many and too few elements give different messages: nine asks for fewer elements, while
  // seven names the struct and the eight it expects.
  EXPECT_EQ(read_schema_contract(array).error(), "invalid length 9, expected fewer elements in array");
  // Nine elements less two leaves seven, one short of a complete contract.
  array.erase(array.size() - 1);
  array.erase(array.size() - 1);
  EXPECT_EQ(read_schema_contract(array).error(),
            "invalid length 7, expected struct SchemaContract with 8 elements");
  // A string, number, boolean or null has neither names nor positions to read members from, so
  // none of them can be a document.
  for (const json& other : {json("x"), json(1), json(true), json(nullptr)}) {
    EXPECT_FALSE(read_schema_contract(other).ok());
  }
}

}  // namespace
}  // namespace quillora::schema
