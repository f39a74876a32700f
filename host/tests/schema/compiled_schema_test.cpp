// The compiled-in report schema: the embedded bytes are the front end's file, the document
// reads and passes its own acceptance, and it holds the content the report editor is built on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "schema/acceptance.hpp"
#include "schema/schema_reader.hpp"
#include "schema_documents.hpp"
#include "shell/assets/asset_set.hpp"

namespace quillora::schema {
namespace {

using namespace schema::testing;

// Reads the file in binary mode, so line endings come back untranslated and can be compared byte
// for byte. A file that cannot be opened records a failure and yields an empty string, so the
// caller still has a value to compare.
std::string file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string cannot do.
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SchemaCompiledIn, EmbedsTheFrontEndsFileByteForByte) {
  const std::string file = file_bytes(QUILLORA_REPORT_SCHEMA_FILE);
  const std::string_view embedded = report_schema_json();
  // The sizes come first and stop the test, so a truncated or extended copy is reported as two
  // numbers. The content check compares with `==` inside EXPECT_TRUE, which keeps both whole
  // documents out of the failure output.
  ASSERT_EQ(embedded.size(), file.size());
  EXPECT_TRUE(embedded == file);
}

TEST(SchemaCompiledIn, IsTheFrontEndAssetTheShellServes) {
  const auto asset = shell::app_assets().get("/report-schema.json");
  ASSERT_TRUE(asset.has_value()) << "the built front end carries /report-schema.json";
  EXPECT_TRUE(*asset == report_schema_json()) << "the asset and the compiled-in text differ";
}

TEST(SchemaCompiledIn, IsWrittenAsTheFrontEndReadsIt) {
  const std::string_view text = report_schema_json();
  // The prefix is 37 characters: 4 for the brace, newline and indent, 16 for the quoted key, 2 for
  // the colon and space, 14 for the quoted version and 1 for the comma. A version of another
  // length needs a new count here.
  EXPECT_EQ(text.substr(0, 37), "{\n  \"schema_version\": \"2026-09-03.7\",");
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(text.find("\\u"), std::string_view::npos) << "non-ASCII characters are written as UTF-8";
  EXPECT_EQ(text.find('\t'), std::string_view::npos);
  EXPECT_EQ(text.find("\r"), std::string_view::npos);
  // The top-level keys in the order the document writes them.
  std::size_t last = 0;
  // The pattern starts with a newline and exactly two spaces, so a key of the same name nested
  // deeper does not match. Each search starts at the beginning of the text, and the order is
  // proved by the growing positions. The first key matches at 1, just after the opening brace,
  // which is why `last` can start at 0.
  for (const char* key : {"schema_version", "pathology_catalog", "categories", "reports", "groups", "fields",
                          "default_references", "reference_settings", "exam_technical"}) {
    const auto at = text.find("\n  \"" + std::string(key) + "\": ");
    ASSERT_NE(at, std::string_view::npos) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
}

TEST(SchemaCompiledIn, ReadsWithItsCountsAndPassesItsOwnAcceptance) {
  const json doc = compiled_schema();
  EXPECT_TRUE(accept_network_schema(doc, doc));
  const auto contract = read_schema_contract(doc);
  ASSERT_TRUE(contract.ok()) << contract.error();
  EXPECT_EQ(contract->schema_version, "2026-09-03.7");
  EXPECT_EQ(contract->categories.size(), 3u);
  EXPECT_EQ(contract->reports.size(), 16u);
  EXPECT_EQ(contract->groups.size(), 45u);
  EXPECT_EQ(contract->fields.size(), 265u);
  EXPECT_EQ(contract->default_references.size(), 9u);
  EXPECT_EQ(contract->reference_settings.size(), 9u);
  EXPECT_EQ(contract->exam_technical.routes.size(), 2u);
  EXPECT_EQ(contract->exam_technical.transducers.size(), 5u);
  // Counted on the raw document, since the contract reads without regard to the catalog.
  EXPECT_EQ(doc["pathology_catalog"]["templates"].size(), 94u);

  // A field listed by several groups counts once per group, hence 329 memberships for 265 fields.
  // The option total pools fields, reports, settings, and the 2 routes and 5 transducers, so the
  // first three supply 544 of the 551.
  std::size_t memberships = 0, options = 0, conditions = 0, compact = 0;
  for (const auto& g : contract->groups) memberships += g.field_keys.size();
  for (const auto& f : contract->fields) options += f.options.size();
  for (const auto& r : contract->reports) options += r.technical_indication.options.size();
  for (const auto& s : contract->reference_settings) options += s.options.size();
  options += contract->exam_technical.routes.size() + contract->exam_technical.transducers.size();
  // `contains` adds 1 for a key that is present, even one holding null.
  for (const auto& f : doc["fields"]) {
    conditions += f.contains("visible_when");
    compact += f.contains("compact_label");
  }
  EXPECT_EQ(memberships, 329u);
  EXPECT_EQ(options, 551u);
  EXPECT_EQ(conditions, 46u);
  EXPECT_EQ(compact, 164u);
}

TEST(SchemaCompiledIn, ListsFieldsInTheOrderTheGroupsFirstNameThem) {
  const auto contract = read_schema_contract(compiled_schema());
  ASSERT_TRUE(contract.ok());
  std::vector<std::string> first_seen;
  std::set<std::string> seen;
  for (const auto& g : contract->groups) {
    for (const auto& key : g.field_keys) {
      // `insert` reports true just for a key's first appearance, and the vector keeps the order
      // that the set would sort away. Groups [a, b] and [b, c] give a, b, c. Equality with the
      // field list therefore also rules out a field in no group, a group key without a field, and
      // a field listed twice.
      if (seen.insert(key).second) first_seen.push_back(key);
    }
  }
  std::vector<std::string> order;
  for (const auto& f : contract->fields) order.push_back(f.key);
  EXPECT_EQ(order, first_seen);
  EXPECT_EQ(order.front(), "exam_date_iso_extracted");
  EXPECT_EQ(order.back(), "eco_recomendacoes");
}

TEST(SchemaCompiledIn, HoldsTheValuesTheEditorReliesOn) {
  json doc = compiled_schema();
  EXPECT_EQ(doc["default_references"]["crl"], "intergrowth2014");
  EXPECT_EQ(doc["default_references"]["efw_formula"], "contextual_brazil");
  const json& mbv = field(doc, "mbv_mm");
  // The two digit limits differ because of the unit: 45.3 mm has one decimal, while the same
  // length in centimetres, 4.53, needs two.
  EXPECT_EQ(mbv["unit"], "mm");
  EXPECT_EQ(mbv["display_unit"], "cm");
  EXPECT_EQ(mbv["display_scale"], 10.0);
  EXPECT_EQ(mbv["max_fraction_digits"], 1);
  EXPECT_EQ(mbv["display_fraction_digits"], 2);
  EXPECT_EQ(field(doc, "ga_days_extracted")["integer_bounds"], json({0, 6}));
  EXPECT_EQ(field(doc, "bcf")["max_fraction_digits"], 0);
  EXPECT_EQ(field(doc, "tn_unavailable_reason")["reason_for"], "tn_mm");
  EXPECT_EQ(field(doc, "osso_nasal_presente")["boolean_true_label"], "Presente");
  EXPECT_EQ(report(doc, "ecocardiograma_fetal")["technical_indication"]["required"], true);
  EXPECT_EQ(report(doc, "doppler_obstetrico")["technical_indication"]["visible"], false);
  EXPECT_EQ(report(doc, "transvaginal")["technical_defaults"]["transducer"], json({"endocavitario"}));
  EXPECT_EQ(setting(doc, "amniotic_fluid_method")["options"][0]["label"], "Maior bolsão vertical (MBV)");
  // The key itself must be absent; a null default would fail too.
  for (const auto& f : doc["fields"]) EXPECT_FALSE(f.contains("default_value")) << f["key"];
}

}  // namespace
}  // namespace quillora::schema
