// Acceptance of a fetched document: tables of edits of the compiled-in document, each rule with
// a document that passes it and one that breaks it.
#include <gtest/gtest.h>

#include "schema/acceptance.hpp"
#include "schema_documents.hpp"

namespace quillora::schema {
namespace {

using namespace schema::testing;

// Runs a table of edits against the acceptance check. The checks are EXPECTs, so a wrong decision
// in one row is reported under its name and the remaining rows still run.
void expect_decisions(const std::vector<DocumentCase>& cases) {
  const json embedded = compiled_schema();
  for (const auto& c : cases) {
    // A fresh copy for each row keeps the edits independent, so rows can be added or reordered
    // freely.
    json fetched = embedded;
    c.edit(fetched);
    // Taken after the edit and before the call, so the comparison below catches a check that
    // modifies the document it judges, for instance by inserting a missing key while reading it.
    const json before = fetched;
    EXPECT_EQ(accept_network_schema(fetched, embedded), c.accepted) << c.name;
    EXPECT_EQ(fetched, before) << c.name << ": the inputs stay unchanged";
  }
}

// The compiled-in version lies between 2026-09-03.6, which is refused as older, and 2026-09-03.8.
// The date outranks the last number: 2026-09-04.1 is accepted although its final 1 is below 6. An
// equal version passes, while a version lacking its last number does not.
TEST(SchemaAcceptance, VersionAndReportKinds) {
  expect_decisions({
      {"the compiled-in document itself", [](json&) {}, true},
      {"a newer version", [](json& d) { d["schema_version"] = "2026-09-03.8"; }, true},
      {"a newer date", [](json& d) { d["schema_version"] = "2026-09-04.1"; }, true},
      {"an older version", [](json& d) { d["schema_version"] = "2026-09-03.6"; }, false},
      {"a missing last number", [](json& d) { d["schema_version"] = "2026-09-03"; }, false},
      {"a version without numbers", [](json& d) { d["schema_version"] = "beta"; }, false},
      {"a blank version", [](json& d) { d["schema_version"] = "   "; }, false},
      {"a lost report kind",
       [](json& d) {
         // Raised above the compiled-in version so that age is no ground for refusal. The steps
         // below also remove what refers to the lost kind, leaving a document that is consistent
         // in itself and lacks a kind the compiled-in one has.
         d["schema_version"] = "2027";
         auto& reports = d["reports"];
         reports.erase(reports.size() - 1);  // "transvaginal"
         // The category must drop the kind too, because a category naming an unknown kind is
         // refused for that reason alone.
         auto& kinds = d["categories"][2]["report_kinds"];
         kinds.erase(kinds.size() - 1);
         // A group that no report uses would be refused by itself. The index depends on the order
         // of groups in the compiled-in document and must be adjusted when groups are added or
         // removed before this one.
         d["groups"].erase(d["groups"].begin() + 34);  // its only group
         auto& fields = d["fields"];
         // The loop header has no increment because erase already returns the next element, and
         // advancing again would skip one. With 0 as its search position, rfind matches the prefix
         // at the start of the key and nowhere else. Fields left behind would belong to no group
         // and be refused for that.
         for (auto it = fields.begin(); it != fields.end();) {
           it = it->value("key", "").rfind("tv_", 0) == 0 ? fields.erase(it) : it + 1;
         }
       },
       false},
      {"a new report kind listed by a category",
       [](json& d) {
         // Copying an existing report under a new kind keeps the rest of it valid, so the listing
         // in a category is the point that separates this row from the next.
         json extra = report(d, "mamas");
         extra["report_kind"] = "mamas_doppler";
         d["reports"].push_back(extra);
         d["categories"][2]["report_kinds"].push_back("mamas_doppler");
       },
       true},
      {"a new report kind that no category lists",
       [](json& d) {
         // The same new report as in the row above, but without the category entry, which turns
         // acceptance into refusal.
         json extra = report(d, "mamas");
         extra["report_kind"] = "mamas_doppler";
         d["reports"].push_back(extra);
       },
       false},
      {"unread keys added and removed",
       [](json& d) {
         // The double braces build an object with one member, not an array. Unknown keys are
         // tolerated at the top level, in contrast to the pathology catalogue, where an extra key
         // is refused.
         d["extra"] = {{"any", 1}};
         d["categories"][0].erase("symbol");
         // The value may change freely, but the key has to be there: the last test of this file
         // removes it from the same report and expects a refusal.
         report(d, "mamas")["requires_gestational_context"] = true;
         // Null is accepted for this member, while a number in its place is refused in the last
         // test.
         field(d, "bpd")["compact_label"] = nullptr;
       },
       true},
      {"a missing top-level member", [](json& d) { d.erase("reports"); }, false},
  });
}

// Identifiers are unique within their own list, and references are checked in both directions: a
// name must exist where it points, and groups and fields must be used by something. A report kind
// may appear in two categories but not twice in one.
TEST(SchemaAcceptance, UniqueIdentifiersAndReferences) {
  // Blank means more than empty here: a space, a tab and the no-break space U+00A0 count as blank
  // as well.
  expect_decisions({
      {"two categories with one id", [](json& d) { d["categories"][1]["id"] = "obstetricia"; }, false},
      {"two reports with one kind", [](json& d) { d["reports"][1]["report_kind"] = "abdome_superior"; },
       false},
      {"two groups with one id", [](json& d) { d["groups"].push_back(d["groups"][0]); }, false},
      {"two fields with one key", [](json& d) { d["fields"].push_back(d["fields"][0]); }, false},
      {"two settings with one key",
       [](json& d) { d["reference_settings"].push_back(d["reference_settings"][0]); }, false},
      {"a category without kinds", [](json& d) { d["categories"][1]["report_kinds"] = json::array(); },
       false},
      {"a category naming a kind twice",
       [](json& d) { d["categories"][1]["report_kinds"].push_back("ecocardiograma_fetal"); }, false},
      {"a category naming an unknown kind",
       [](json& d) { d["categories"][1]["report_kinds"].push_back("desconhecido"); }, false},
      {"a report kind listed by two categories",
       [](json& d) { d["categories"][0]["report_kinds"].push_back("ecocardiograma_fetal"); }, true},
      {"a category with a blank subtitle", [](json& d) { d["categories"][0]["subtitle"] = "\u00a0"; }, false},
      {"a category with a blank title", [](json& d) { d["categories"][0]["title"] = ""; }, false},
      {"a group with a blank symbol", [](json& d) { group(d, "notes")["symbol"] = " "; }, false},
      {"a group with a blank title", [](json& d) { group(d, "notes")["title"] = "\t"; }, false},
      {"a group naming an unknown field", [](json& d) { group(d, "notes")["field_keys"].push_back("nada"); },
       false},
      {"a group naming a field twice",
       [](json& d) { group(d, "notes")["field_keys"].push_back("observacoes"); }, false},
      {"a group without fields", [](json& d) { group(d, "fetal_sex")["field_keys"] = json::array(); }, false},
      {"a group that no report uses",
       [](json& d) {
         // The copy has its own id and names fields that exist, so the lack of a report using it
         // is what gets it refused.
         json extra = group(d, "notes");
         extra["id"] = "notes_2";
         d["groups"].push_back(extra);
       },
       false},
      {"a field that no group lists",
       [](json& d) {
         // Mirror image of the group naming an unknown field: here the field exists under a unique
         // key, but no group leads to it.
         json extra = field(d, "observacoes");
         extra["key"] = "observacoes_2";
         d["fields"].push_back(extra);
       },
       false},
      {"a default reference for no setting", [](json& d) { d["default_references"]["extra"] = "x"; }, false},
  });
}

// The rules for an indication depend on its visibility: a hidden one must not be required, and a
// visible one needs help and at least one option. Its default may be null, but a default that is
// set must name an option. Empty lists are fine for primary fields and preselected routes, yet not
// for groups.
TEST(SchemaAcceptance, ReportRules) {
  expect_decisions({
      {"a blank report title", [](json& d) { report(d, "mamas")["title"] = " "; }, false},
      {"a blank window label", [](json& d) { report(d, "mamas")["window_label"] = ""; }, false},
      {"a blank indication label",
       [](json& d) { report(d, "mamas")["technical_indication"]["label"] = "  "; }, false},
      {"a hidden indication that is required",
       [](json& d) { report(d, "doppler_obstetrico")["technical_indication"]["required"] = true; }, false},
      {"a visible indication without help",
       [](json& d) { report(d, "mamas")["technical_indication"]["help"] = ""; }, false},
      {"a visible indication without options",
       [](json& d) {
         // The default is cleared along with the options. Left in place, it would name no option
         // and the row would be refused for that other rule.
         auto& t = report(d, "mamas")["technical_indication"];
         t["options"] = json::array();
         t["default_value"] = nullptr;
       },
       false},
      {"an indication default that names no option",
       [](json& d) { report(d, "mamas")["technical_indication"]["default_value"] = "pain"; }, false},
      {"an indication without default",
       [](json& d) { report(d, "mamas")["technical_indication"]["default_value"] = nullptr; }, true},
      {"indication options repeating a value",
       [](json& d) {
         // Appending a copy of the first option repeats its value. Values must be unique, whereas
         // a blank label passes for an indication option, unlike the options of settings and
         // fields.
         auto& o = report(d, "mamas")["technical_indication"]["options"];
         o.push_back(o[0]);
       },
       false},
      {"an indication option with a blank label",
       [](json& d) { report(d, "mamas")["technical_indication"]["options"][1]["label"] = " "; }, true},
      {"a report naming a group twice", [](json& d) { report(d, "mamas")["group_ids"].push_back("mamas"); },
       false},
      {"a report naming an unknown group", [](json& d) { report(d, "mamas")["group_ids"].push_back("nada"); },
       false},
      {"two groups of a report sharing a field",
       [](json& d) { report(d, "obstetrico1_tri")["group_ids"].push_back("echo_vitality"); }, false},
      {"a report without groups", [](json& d) { report(d, "mamas")["group_ids"] = json::array(); }, false},
      {"a report without primary fields",
       [](json& d) { report(d, "mamas")["primary_field_keys"] = json::array(); }, true},
      {"a primary field outside the report's groups",
       [](json& d) { report(d, "mamas")["primary_field_keys"].push_back("bpd"); }, false},
      {"a primary field twice",
       [](json& d) { report(d, "mamas")["primary_field_keys"].push_back("mamas_escopo"); }, false},
      {"an unknown reference setting",
       [](json& d) { report(d, "mamas")["reference_setting_keys"].push_back("crl2"); }, false},
      {"a reference setting twice",
       [](json& d) { report(d, "obstetrico1_tri")["reference_setting_keys"].push_back("crl"); }, false},
      {"no route preselected",
       [](json& d) { report(d, "abdome_total")["technical_defaults"]["route"] = json::array(); }, true},
      {"a route twice",
       [](json& d) {
         // Two plain strings in braces give a JSON array, because an object is built only when
         // each element is itself a pair that starts with a string. The route exists, so the
         // repetition decides.
         report(d, "transvaginal")["technical_defaults"]["route"] = {"transvaginal", "transvaginal"};
       },
       false},
      {"a transducer as route",
       [](json& d) { report(d, "mamas")["technical_defaults"]["route"] = {"convexo"}; }, false},
      {"an unknown transducer",
       [](json& d) { report(d, "mamas")["technical_defaults"]["transducer"] = {"matricial"}; }, false},
  });
}

// A setting's default is stored twice, in the setting and in default_references, and both must
// agree. The rows change one side or both to separate a mismatch from a default that names no
// option.
TEST(SchemaAcceptance, SettingAndTechniqueRules) {
  expect_decisions({
      {"a setting whose default names no option",
       [](json& d) {
         // Both places get the same unknown value, so they agree with each other and the missing
         // option is the reason for refusal.
         setting(d, "biometry")["default_value"] = "x";
         d["default_references"]["biometry"] = "x";
       },
       false},
      {"a default reference that differs from the setting",
       [](json& d) { d["default_references"]["biometry"] = "equipment_hadlock1984"; }, false},
      {"a setting without default reference", [](json& d) { d["default_references"].erase("biometry"); },
       false},
      {"another default option everywhere",
       [](json& d) {
         // The accepted counterpart: the value is an existing option and both places change
         // together. Changing default_references alone to this same value is refused above.
         setting(d, "biometry")["default_value"] = "equipment_hadlock1984";
         d["default_references"]["biometry"] = "equipment_hadlock1984";
       },
       true},
      {"a setting option without detail",
       [](json& d) { setting(d, "crl")["options"][1]["detail"] = nullptr; }, false},
      {"a setting option with a blank detail",
       [](json& d) { setting(d, "crl")["options"][1]["detail"] = " "; }, false},
      {"a setting option with a blank label", [](json& d) { setting(d, "crl")["options"][1]["label"] = ""; },
       false},
      {"a setting with a blank help", [](json& d) { setting(d, "crl")["help"] = "\n"; }, false},
      {"a setting without options", [](json& d) { setting(d, "crl")["options"] = json::array(); }, false},
      {"a setting repeating an option",
       [](json& d) {
         // The reference points into the edited document, so the append changes the setting itself
         // and not a copy.
         auto& o = setting(d, "crl")["options"];
         o.push_back(o[1]);
       },
       false},
      {"a dependency on another setting's option",
       [](json& d) {
         // Nested pairs that start with strings become a JSON object with the members setting_key
         // and value. A dependency has to name an existing setting and one of that setting's
         // options.
         setting(d, "amniotic_fluid")["depends_on"] = {{"setting_key", "amniotic_fluid_method"},
                                                       {"value", "amniotic_fluid_index"}};
       },
       true},
      {"settings that depend on each other",
       [](json& d) {
         // Together with the assignment below this forms a cycle of two settings, which is
         // accepted. Code that follows dependencies can therefore not rely on reaching an end.
         setting(d, "amniotic_fluid")["depends_on"] = {{"setting_key", "amniotic_fluid_method"},
                                                       {"value", "amniotic_fluid_index"}};
         setting(d, "amniotic_fluid_method")["depends_on"] = {{"setting_key", "amniotic_fluid"},
                                                              {"value", "febrasgo43"}};
       },
       true},
      {"a dependency on the setting itself",
       [](json& d) {
         // A cycle of length one is refused, in contrast to the cycle of two above.
         setting(d, "crl")["depends_on"] = R"({"setting_key": "crl", "value": "robinson1975"})"_json;
       },
       false},
      {"a dependency on an unknown setting",
       [](json& d) { setting(d, "crl")["depends_on"] = R"({"setting_key": "x", "value": "y"})"_json; },
       false},
      {"a dependency on a value the setting lacks",
       [](json& d) {
         // The setting named here exists, but the value is not among its options, so checking the
         // setting key alone would not be enough.
         setting(d, "crl")["depends_on"] = {{"setting_key", "biometry"}, {"value", "robinson1975"}};
       },
       false},
      {"no routes",
       [](json& d) {
         d["exam_technical"]["routes"] = json::array();
         // An empty default route is allowed, as the row without a preselected route shows, so
         // clearing the defaults removes dangling references and leaves the empty route list as
         // the reason.
         for (auto& r : d["reports"]) r["technical_defaults"]["route"] = json::array();
       },
       false},
      {"no transducers", [](json& d) { d["exam_technical"]["transducers"] = json::array(); }, false},
      {"a blank transducer help", [](json& d) { d["exam_technical"]["transducer_help"] = " "; }, false},
      {"a transducer with a blank value",
       [](json& d) { d["exam_technical"]["transducers"].push_back(R"({"value": " ", "label": "X"})"_json); },
       false},
      {"a route with a blank label", [](json& d) { d["exam_technical"]["routes"][1]["label"] = ""; }, false},
      {"two transducers with one value",
       [](json& d) { d["exam_technical"]["transducers"].push_back(d["exam_technical"]["transducers"][0]); },
       false},
  });
}

TEST(SchemaAcceptance, FieldRules) {
  // Turns an edit of one field into an edit of the whole document, which is what the table
  // expects. Key and edit are captured by value because the returned function runs later, when the
  // arguments of this call are gone. The key is kept as a pointer, so it must be a string literal
  // or live as long.
  const auto on = [](const char* key, std::function<void(json&)> edit) {
    return [key, edit](json& d) { edit(field(d, key)); };
  };
  // Display digits may exceed the stored digits by the power of ten of the scale. At scale 10 two
  // digits pass and three fail, so mbv_mm stores one digit and gains one. Scale 5 is no power of
  // ten and adds none, which makes its unchanged display digits too many.
  expect_decisions({
      {"scale 10 gives one more display digit",
       on("mbv_mm", [](json& f) { f["display_fraction_digits"] = 2; }), true},
      {"three display digits at scale 10", on("mbv_mm", [](json& f) { f["display_fraction_digits"] = 3; }),
       false},
      {"scale 1000 gives three",
       on("mbv_mm",
          [](json& f) {
            // Scale 1000 is 10^3, so one stored digit plus three allows the four set here.
            f["display_scale"] = 1000;
            f["display_fraction_digits"] = 4;
          }),
       true},
      {"scale 5 gives none", on("mbv_mm", [](json& f) { f["display_scale"] = 5; }), false},
      {"scale 99.9999 gives two",
       on("mbv_mm",
          [](json& f) {
            // Close to a power of ten is enough: the base-10 logarithm of 99.9999 is about
            // 0.0000004 below 2, so it counts as 2 and allows 1 + 2 = 3 digits. For 10.00003 it is
            // about 0.0000013 above 1, which is too far, so that scale adds nothing.
            f["display_scale"] = 99.9999;
            f["display_fraction_digits"] = 3;
          }),
       true},
      {"scale 10.00003 gives none", on("mbv_mm", [](json& f) { f["display_scale"] = 10.00003; }), false},
      {"scale 1e300 allows any digits",
       on("mbv_mm",
          [](json& f) {
            // The scale contributes 300 digits, so 255 stays within 1 + 300. The sum must be
            // computed in a type that does not wrap at such values.
            f["display_scale"] = 1e300;
            f["display_fraction_digits"] = 255;
          }),
       true},
      {"scale 0", on("mbv_mm", [](json& f) { f["display_scale"] = 0; }), false},
      {"a negative scale", on("mbv_mm", [](json& f) { f["display_scale"] = -10; }), false},
      {"a tiny positive scale",
       on("bpd",
          [](json& f) {
            // The unit is added first because a scale without a display unit is refused, as the
            // next row shows. The scale merely has to be above zero, and its negative power of ten
            // must not take away digits that bpd already displays.
            f["display_unit"] = "cm";
            f["display_scale"] = 1e-300;
          }),
       true},
      {"a scale without display unit", on("bpd", [](json& f) { f["display_scale"] = 10; }), false},
      {"a blank display unit", on("mbv_mm", [](json& f) { f["display_unit"] = " "; }), false},
      {"a display unit on an integer field", on("numero_fetos", [](json& f) { f["display_unit"] = "x"; }),
       false},
      {"six stored digits", on("bpd", [](json& f) { f["max_fraction_digits"] = 6; }), true},
      {"seven stored digits",
       on("bpd",
          [](json& f) {
            // Both counts are raised together so that the display digits do not exceed the stored
            // ones. What remains is the cap of six on stored digits.
            f["max_fraction_digits"] = 7;
            f["display_fraction_digits"] = 7;
          }),
       false},
      {"a decimal field without display digits",
       on("bpd", [](json& f) { f["display_fraction_digits"] = nullptr; }), false},
      {"digits on an integer field", on("numero_fetos", [](json& f) { f["max_fraction_digits"] = 0; }),
       false},
      {"equal integer bounds", on("numero_fetos", [](json& f) { f["integer_bounds"] = "[4, 4]"_json; }),
       true},
      {"reversed integer bounds", on("numero_fetos", [](json& f) { f["integer_bounds"] = "[5, 4]"_json; }),
       false},
      {"bounds on a decimal field", on("bpd", [](json& f) { f["integer_bounds"] = "[0, 4]"_json; }), false},
      {"bounds on a text field", on("dorso", [](json& f) { f["integer_bounds"] = "[0, 4]"_json; }), false},
      {"an option field without options", on("situacao", [](json& f) { f["options"] = json::array(); }),
       false},
      {"a text field with an option",
       on("dorso", [](json& f) { f["options"] = R"([{"value": "x", "label": "X"}])"_json; }), false},
      {"options repeating a value", on("situacao", [](json& f) { f["options"].push_back(f["options"][0]); }),
       false},
      {"an option with a blank label", on("situacao", [](json& f) { f["options"][0]["label"] = "  "; }),
       false},
      {"an option with a blank value", on("situacao", [](json& f) { f["options"][0]["value"] = " "; }), true},
      {"a blank label", on("bpd", [](json& f) { f["label"] = "\u3000"; }), false},
      {"a blank unit", on("bpd", [](json& f) { f["unit"] = ""; }), false},
      {"a blank help", on("bpd", [](json& f) { f["help"] = " "; }), false},
      {"a reason for itself",
       on("bpd_unavailable_reason", [](json& f) { f["reason_for"] = "bpd_unavailable_reason"; }), false},
      {"a reason for a key with a trailing space",
       on("bpd_unavailable_reason", [](json& f) { f["reason_for"] = "bpd "; }), false},
      {"reasons naming each other", on("bpd", [](json& f) { f["reason_for"] = "bpd_unavailable_reason"; }),
       true},
      {"an integer default", on("numero_fetos", [](json& f) { f["default_value"] = 3; }), true},
      {"a negative default", on("numero_fetos", [](json& f) { f["default_value"] = -5; }), true},
      {"the largest default", on("numero_fetos", [](json& f) { f["default_value"] = 9007199254740991; }),
       true},
      {"a default past JavaScript's exact integers",
       on("numero_fetos", [](json& f) { f["default_value"] = 9007199254740992; }), false},
      {"a default past 64 bits",
       on("numero_fetos", [](json& f) { f["default_value"] = 9223372036854775808ull; }), false},
      {"a fractional default", on("numero_fetos", [](json& f) { f["default_value"] = 3.0; }), false},
      {"a text default", on("numero_fetos", [](json& f) { f["default_value"] = "3"; }), false},
      {"a boolean default", on("numero_fetos", [](json& f) { f["default_value"] = true; }), false},
      {"a null default", on("numero_fetos", [](json& f) { f["default_value"] = nullptr; }), true},
      {"no conditions", on("bcf", [](json& f) { f["visible_when"] = json::array(); }), true},
      {"a condition that is a text", on("bcf", [](json& f) { f["visible_when"].push_back("x"); }), false},
      {"a condition that is null", on("bcf", [](json& f) { f["visible_when"].push_back(nullptr); }), false},
      {"a condition that is a number", on("bcf", [](json& f) { f["visible_when"] = {1}; }), false},
      {"boolean labels on a text field",
       on("dorso",
          [](json& f) {
            // Both labels are set, so the rule that they come in pairs is met and the input kind
            // of the field decides.
            f["boolean_true_label"] = "Presente";
            f["boolean_false_label"] = "Ausente";
          }),
       false},
      {"one boolean label", on("osso_nasal_presente", [](json& f) { f["boolean_false_label"] = nullptr; }),
       false},
      {"no boolean labels",
       on("osso_nasal_presente",
          [](json& f) {
            // Clearing both labels is accepted, while clearing one of them is refused in the row
            // above: they are present together or absent together.
            f["boolean_true_label"] = nullptr;
            f["boolean_false_label"] = nullptr;
          }),
       true},
      {"a blank boolean label", on("osso_nasal_presente", [](json& f) { f["boolean_true_label"] = " "; }),
       false},
  });
}

// As the service sends it: a default written "-0" is a negative zero, not an integer.
TEST(SchemaAcceptance, ADefaultWrittenMinusZeroIsNoInteger) {
  const json embedded = compiled_schema();
  json edited = embedded;
  // The number serves as a marker to be found again in the dumped text. It must not occur earlier
  // in the document, since the replacement below takes the first match.
  field(edited, "numero_fetos")["default_value"] = 271828;
  const std::string text = edited.dump();
  // Plain zero is the control case: it shows that the sign causes the refusal and not the value or
  // the text replacement.
  for (const auto& [written, accepted] : {std::pair{"0", true}, std::pair{"-0", false}}) {
    std::string body = text;
    // The 6 is the length of the marker. The edit is made in the text because an integer value in
    // C++ cannot hold a negative zero: -0 is simply 0.
    body.replace(body.find("271828"), 6, written);
    quillora::json::Document doc;
    // The parser has to keep the sign by reading "-0" as a floating-point negative zero. If it
    // gave the integer 0, the check could not tell the two spellings apart. The ASSERT stops the
    // test before a failed parse is judged.
    ASSERT_TRUE(quillora::json::parse(body, doc));
    EXPECT_EQ(accept_network_schema(doc.value, embedded), accepted) << written;
  }
}

// Records must be JSON objects: the same values listed as an array are refused, and so is an
// enumerated value wrapped in an object. Absent and null are different things, as
// clinical_defaults may be missing but not null.
TEST(SchemaAcceptance, TheFrontEndsDocumentRules) {
  // The pathology catalogue is held to a stricter standard than the rest: extra keys are refused
  // in the catalogue, in its messages and in its templates. Its limits must be whole numbers and
  // max_findings must be above zero. The template list may be empty, but a template has to name a
  // report kind.
  expect_decisions({
      {"a field in array form",
       [](json& d) {
         json& f = d["fields"][0];
         json array = json::array();
         // The order of the keys fixes the position of each value in the array, so it carries
         // meaning and should not be sorted.
         for (const char* k :
              {"key", "label", "unit", "input", "options", "capture_policy", "help", "max_fraction_digits",
               "display_fraction_digits", "display_unit", "display_scale", "boolean_true_label",
               "boolean_false_label", "integer_bounds", "reason_for"}) {
           // Indexing a non-const object inserts null for a key that is absent, so an optional
           // member still fills its position and the later ones do not shift.
           array.push_back(f[k]);
         }
         // This null and the next bring the array from 15 to 17 elements.
         array.push_back(nullptr);
         array.push_back(nullptr);
         // The assignment comes last because f refers to the field inside the document and is the
         // source of the values until then.
         f = array;
       },
       false},
      {"an option in array form",
       [](json& d) { field(d, "situacao")["options"][0] = R"(["longitudinal", "Longitudinal", null])"_json; },
       false},
      {"a group in array form",
       [](json& d) {
         // The braces are evaluated into a temporary array before the assignment overwrites g, so
         // reading from g on the right-hand side still sees the object. The first element is a
         // plain string and not a pair, which makes the result an array.
         json& g = group(d, "notes");
         g = {g["id"], g["title"], g["symbol"], g["field_keys"]};
       },
       false},
      {"technical defaults in array form",
       [](json& d) { report(d, "mamas")["technical_defaults"] = R"([[], ["linear"]])"_json; }, false},
      {"an input kind as an object", [](json& d) { field(d, "bpd")["input"] = R"({"decimal": null})"_json; },
       false},
      {"a capture policy as an object",
       [](json& d) { field(d, "bpd")["capture_policy"] = R"({"ocr_allowed": null})"_json; }, false},
      {"a compact label that is a number", [](json& d) { field(d, "bpd")["compact_label"] = 1; }, false},
      {"a report without requires_gestational_context",
       [](json& d) { report(d, "mamas").erase("requires_gestational_context"); }, false},
      {"a report without clinical_defaults", [](json& d) { report(d, "mamas").erase("clinical_defaults"); },
       true},
      {"clinical_defaults null", [](json& d) { report(d, "mamas")["clinical_defaults"] = nullptr; }, false},
      {"integer bounds past JavaScript's exact integers",
       [](json& d) { field(d, "numero_fetos")["integer_bounds"] = "[0, 9007199254740992]"_json; }, false},
      {"no pathology catalogue", [](json& d) { d.erase("pathology_catalog"); }, false},
      {"a catalogue with an extra key", [](json& d) { d["pathology_catalog"]["extra"] = 1; }, false},
      {"a catalogue without version", [](json& d) { d["pathology_catalog"].erase("version"); }, false},
      {"an empty catalogue version", [](json& d) { d["pathology_catalog"]["version"] = ""; }, false},
      {"no findings allowed", [](json& d) { d["pathology_catalog"]["max_findings"] = 0; }, false},
      {"a fractional limit", [](json& d) { d["pathology_catalog"]["max_description_chars"] = 2000.5; },
       false},
      {"an extra message", [](json& d) { d["pathology_catalog"]["validation_messages"]["x"] = "y"; }, false},
      {"an empty message",
       [](json& d) { d["pathology_catalog"]["validation_messages"]["description_required"] = ""; }, false},
      {"no templates", [](json& d) { d["pathology_catalog"]["templates"] = json::array(); }, true},
      {"a template with an extra key", [](json& d) { d["pathology_catalog"]["templates"][0]["x"] = 1; },
       false},
      {"a template without report kinds",
       [](json& d) { d["pathology_catalog"]["templates"][0]["report_kinds"] = json::array(); }, false},
      {"a template without status_field",
       [](json& d) { d["pathology_catalog"]["templates"][0].erase("status_field"); }, false},
      {"a template with a numeric search term",
       [](json& d) { d["pathology_catalog"]["templates"][0]["search_terms"] = {1}; }, false},
      {"a deprecated template", [](json& d) { d["pathology_catalog"]["templates"][0]["deprecated"] = true; },
       true},
      {"a template deprecated as text",
       [](json& d) { d["pathology_catalog"]["templates"][0]["deprecated"] = "no"; }, false},
      {"a template with an empty label",
       [](json& d) { d["pathology_catalog"]["templates"][3]["label"] = ""; }, false},
  });
}

}  // namespace
}  // namespace quillora::schema
