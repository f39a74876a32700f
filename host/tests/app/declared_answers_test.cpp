// The check that holds a command's real answer against its declared record, on small answers
// that break it one way each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/answer_shape.hpp"

namespace quillora::test_support {
namespace {

using nlohmann::json;

// A well-formed uuid, since the id fields are checked for that form; the url and file name are
// built from it as well.
const std::string kId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// An answer that keeps its record, from which rows derive broken ones by changing one field. The
// null balanceCents is allowed, while a null reportId is a break.
json issued() {
  return {{"handle", kId},        {"url", "quillora-pdf://localhost/" + kId},
          {"reportId", kId},      {"fileName", "laudo-" + kId + ".pdf"},
          {"chargedCents", 1490}, {"balanceCents", nullptr}};
}

// A valid view of kind pdf: width and height must be null in this case, so setting width to 640 is
// a break.
json pdf_view() {
  return {{"id", kId},        {"fileName", "a.pdf"}, {"outputBytes", 10}, {"kind", "pdf"},
          {"width", nullptr}, {"height", nullptr},   {"pageCount", 2},    {"previewDataUrl", nullptr}};
}

// Takes the base by value, so a change for one row cannot reach another. A key already there is
// overwritten and a new one is added; a nested value is replaced whole, not merged.
json with(json base, const json& changes) {
  for (const auto& [key, value] : changes.items()) base[key] = value;
  return base;
}

struct Case {
  const char* label;
  const char* command;
  json answer;
  // The full list of expected messages, in order; empty means that the answer keeps its record.
  std::vector<std::string> breaks;
};

// A message starts with the command's name and then the path to the fault, with an index for a
// list element, as in pick_worksheet_files[0].width. The kind selects the union's case first: a
// pdf with a width is reported at that field, whereas kind audio matches no case and is reported
// at the element itself. A command declared as unchecked accepts an array without breaks, but one
// with no declaration is itself a break.
TEST(DeclaredAnswers, AnAnswerBreaksItsRecordOnlyWhereItDiffers) {
  const std::vector<Case> cases = {
      {"a page copy", "page_copy", {{"restart", nullptr}, {"copy", "{}"}}, {}},
      {"a key left out", "page_copy", {{"restart", nullptr}}, {"page_copy.copy is missing"}},
      {"a key spelt in the other case",
       "page_copy",
       {{"restart", nullptr}, {"copy", nullptr}, {"page_count", 1}},
       {"page_copy.page_count is not declared"}},
      {"a text none of its enum's",
       "page_copy",
       {{"restart", "reloaded"}, {"copy", nullptr}},
       {"page_copy.restart is none of its texts"}},
      {"an issued report", "open_report_pdf", issued(), {}},
      {"a null where none may be",
       "open_report_pdf",
       with(issued(), {{"reportId", nullptr}}),
       {"open_report_pdf.reportId is not a uuid"}},
      {"a url on another scheme",
       "generate_report",
       with(issued(), {{"url", "https://example.com/" + kId}}),
       {"generate_report.url starts with none of its prefixes"}},
      {"a union's case", "pick_worksheet_files", json::array({pdf_view()}), {}},
      {"a field of the other case",
       "pick_worksheet_files",
       json::array({with(pdf_view(), {{"width", 640}})}),
       {"pick_worksheet_files[0].width is not a null"}},
      {"no case at all",
       "pick_worksheet_files",
       json::array({with(pdf_view(), {{"kind", "audio"}})}),
       {"pick_worksheet_files[0] is no case of StagedFileView"}},
      {"a bound passed",
       "pick_clinic_logo",
       {{"id", kId},
        {"fileName", "logo.png"},
        {"outputBytes", 10},
        {"width", 801},
        {"height", 10},
        {"previewDataUrl", "data:image/png;base64,AA=="}},
       {"pick_clinic_logo.width is out of bounds"}},
      {"a cancelled picker", "pick_clinic_logo", nullptr, {}},
      {"an unchecked answer", "logout", json::array(), {}},
      {"a command that declares none", "runtime_info", json::object(), {"runtime_info declares no answer"}},
  };
  // The whole list is compared, so a second, unexpected break fails the row as much as a missing
  // one.
  for (const auto& c : cases) EXPECT_EQ(answer_breaks(c.command, c.answer), c.breaks) << c.label;
}

TEST(DeclaredAnswers, AnAnswerPassedOnMayCarryKeysItsRecordKeeps) {
  // Only chart is outside the record, so the two checks below can differ over nothing else.
  const json patient = {{"id", kId},
                        {"full_name", "Maria"},
                        {"cpf", nullptr},
                        {"birthdate", "1990-01-02"},
                        {"created_at", "2024-05-01T13:45:10Z"},
                        {"updated_at", "2024-05-01T13:45:10Z"},
                        {"chart", 7}};
  EXPECT_EQ(answer_breaks("create_patient", patient, AnswerKeys::as_the_page), std::vector<std::string>{});
  // Without the third argument the check is strict, and the same answer now breaks its record.
  EXPECT_EQ(answer_breaks("create_patient", patient),
            std::vector<std::string>{"create_patient.chart is not declared"});
  // A record that refuses other keys refuses them from the service too.
  const json history = {{"reports", json::array()}, {"next", nullptr}};
  // The null value does not excuse next: an undeclared key counts by being present.
  EXPECT_EQ(answer_breaks("get_report_history", history, AnswerKeys::as_the_page),
            std::vector<std::string>{"get_report_history.next is not declared"});
}

}  // namespace
}  // namespace quillora::test_support
