/*
 * Checks the rule that a report command needs a context naming the patient and the kind of report.
 * The first test calls the checking function directly with a table of JSON values; the others go
 * through the commands, to show that the check comes before other refusals and before a request is
 * sent, and that a context that passes reaches the service with its values as given.
 */
#include "workflow/report_context.hpp"

#include <gtest/gtest.h>

#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kContextMissing = "Selecione a paciente e o tipo de laudo antes de continuar.";

// Blankness decides, not content: a text with spaces around it passes, and one of white space
// alone does not. Both members must be strings at the top level, so the last case, which has them
// one level down, is refused.
TEST(WorkflowReportContext, AcceptsOnlyAnObjectWithNonBlankTopLevelTexts) {
  struct Case {
    const char* context;
    bool holds;
  };
  const Case cases[] = {
      {"null", false},
      {"true", false},
      {"5", false},
      {R"("obstetrico1_tri")", false},
      {R"([{"report_kind":"a","patient_id":"p"}])", false},
      {"{}", false},
      {R"({"report_kind":"obstetrico1_tri"})", false},
      {R"({"patient_id":"p-1"})", false},
      {R"({"report_kind":"obstetrico1_tri","patient_id":"paciente 7"})", true},
      {R"({"report_kind":" obstetrico1_tri ","patient_id":"x"})", true},
      // Blank in the Unicode sense: tabs, line breaks, U+0085, U+00A0, U+2007, U+3000.
      {R"({"report_kind":" \t\r\n ","patient_id":"x"})", false},
      {R"({"report_kind":"a","patient_id":"\u00a0"})", false},
      {R"({"report_kind":"\u3000","patient_id":"x"})", false},
      {R"({"report_kind":"a","patient_id":"\u0085\u2007\u2028"})", false},
      // U+200B is not white space.
      {R"({"report_kind":"a","patient_id":"\u200b"})", true},
      {R"({"report_kind":5,"patient_id":"x"})", false},
      {R"({"report_kind":true,"patient_id":"x"})", false},
      {R"({"report_kind":null,"patient_id":"x"})", false},
      {R"({"report_kind":"a","patient_id":["x"]})", false},
      {R"({"exam":{"report_kind":"a","patient_id":"x"}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    const auto refused = require_report_context(nlohmann::json::parse(c.context));
    // A returned value is a refusal and an empty optional means the context holds, hence the
    // negation.
    EXPECT_EQ(!refused.has_value(), c.holds);
    if (refused) {
      EXPECT_EQ(refused->code, "bad_request");
      EXPECT_EQ(refused->message, kContextMissing);
      // No service has answered, so there is no HTTP status to report, nor a list of issues.
      EXPECT_FALSE(refused->status.has_value());
      EXPECT_EQ(refused->issues, nullptr);
    }
  }
}

using WorkflowContextCommands = WorkflowTest;

// Each case has a bad context, some with a second fault, and all must give the same answer. That
// pins the order of the checks: were the ids or the pairs looked at first, another text would come
// out.
TEST_F(WorkflowContextCommands, EveryReportCommandChecksTheContextFirstAndSendsNothing) {
  const std::vector<Uuid> staged = stage({jpeg("a.jpg")});
  // Builds a JSON array of six random ids by hand; the comma goes before each id but the first.
  const std::string six_ids = [&] {
    std::string ids = "[";
    for (int i = 0; i < 6; ++i)
      ids += std::string(i ? "," : "") + "\"" + Uuid::random_v4().to_string() + "\"";
    return ids + "]";
  }();
  const std::string bad = R"({"report_kind":"obstetrico1_tri","patient_id":"  "})";
  struct Case {
    std::string command, args;
  };
  const Case cases[] = {
      {"validate_report", R"({"input":{"context":)" + bad + R"(,"extracted":{}}})"},
      {"recalculate_report", R"({"input":{"context":null,"extracted":{}}})"},
      // The pairs are broken too; the context still answers first.
      {"generate_report",
       R"({"input":{"emission_id":")" + Uuid::random_v4().to_string() +
           R"(","context":[],"extracted":{},"extraction_proof":"p","rectification":"r"}})"},
      // Six files, or none: the context is checked before the ids.
      {"process_worksheet", R"({"ids":)" + six_ids + R"(,"context":)" + bad + "}"},
      {"process_worksheet", R"({"ids":[],"context":"obstetrico1_tri"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    const Answer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, error_json("bad_request", kContextMissing));
  }
  EXPECT_TRUE(server_->requests().empty());
  // The refusal came before the staged files were touched, so the doctor need not pick them again.
  EXPECT_TRUE(state_->staged_files.contains(staged[0]));
}

// The values survive while the writing may change: the keys come out sorted and 1.50 becomes 1.5.
// The number 12345678901234567890 is above the signed 64-bit limit but fits an unsigned one, so it
// must not turn into a rounded double. The zero-width space arrives as its three UTF-8 bytes, E2
// 80 8B.
TEST_F(WorkflowContextCommands, APassingContextTravelsUnchangedWithItsBlanksAndOtherMembers) {
  answer_json("POST", "/recalculate", R"({"ok":true})");
  const Answer answer =
      call("recalculate_report",
           R"({"input":{"context":{"technical":{"route":["x"]},"report_kind":" obstetrico1_tri ",)"
           R"("patient_id":"\u200b","n":1.50,"big":12345678901234567890},"extracted":{}}})");
  ASSERT_TRUE(answer.ok) << answer.json;
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].body,
            "{\"context\":{\"big\":12345678901234567890,\"n\":1.5,\"patient_id\":\"\xE2\x80\x8B\","
            "\"report_kind\":\" obstetrico1_tri \",\"technical\":{\"route\":[\"x\"]}},\"extracted\":{}}");
}

}  // namespace
}  // namespace quillora::testing
