#include <gtest/gtest.h>

#include "shell/dispatch_fixture.hpp"

namespace quillora::shell_tests {
namespace {

class DiscardReportPdfTest : public CommandDispatchTest {
 protected:
  Uuid store_pdf() {
    auto issued = state_->pdf_store.insert(
        ReportPdf{Uuid::random_v4(), "%PDF-1.7\n%%EOF\n", std::int64_t{100}, std::nullopt});
    EXPECT_TRUE(issued.ok());
    return issued->handle;
  }
};

TEST_F(DiscardReportPdfTest, RemovesTheStoredPdfAtOnceAndAnswersNullEveryTime) {
  const Uuid kept = store_pdf();
  const Uuid handle = store_pdf();
  // Any accepted spelling names the same handle.
  std::string upper = handle.to_string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& spelling : {"urn:uuid:" + handle.to_string(), upper}) {
    SCOPED_TRACE(spelling);
    const CallAnswer answer = call("discard_report_pdf", R"({"handle":")" + spelling + R"(","extra":1})");
    EXPECT_TRUE(answer.at_once);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "null");
    EXPECT_EQ(state_->pdf_store.get(handle).error().code, "pdf_not_found");
  }
  EXPECT_TRUE(state_->pdf_store.get(kept).ok());
  // A handle that was never stored is no error either.
  EXPECT_EQ(call("discard_report_pdf", R"({"handle":")" + Uuid::random_v4().to_string() + R"("})").text,
            "null");
}

TEST_F(DiscardReportPdfTest, AMissingOrMalformedHandleIsTheBridgesTextAndRemovesNothing) {
  const Uuid handle = store_pdf();
  struct Case {
    std::string args, text;
  };
  const std::vector<Case> cases = {
      {"{}",
       "invalid args `handle` for command `discard_report_pdf`: command discard_report_pdf missing "
       "required key handle"},
      {R"({"handle":null})",
       "invalid args `handle` for command `discard_report_pdf`: invalid type: null, "
       "expected a UUID string"},
      {R"({"handle":42})",
       "invalid args `handle` for command `discard_report_pdf`: invalid type: integer `42`, "
       "expected a UUID string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CallAnswer answer = call("discard_report_pdf", c.args);
    EXPECT_TRUE(answer.at_once);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, text_json(c.text));
  }
  const CallAnswer bad_text = call("discard_report_pdf", R"({"handle":"not-a-uuid"})");
  EXPECT_FALSE(bad_text.ok);
  EXPECT_EQ(bad_text.text, text_json("invalid args `handle` for command `discard_report_pdf`: invalid value: "
                                     "string \"not-a-uuid\", expected a UUID string"));
  EXPECT_TRUE(state_->pdf_store.get(handle).ok());
}

}  // namespace
}  // namespace quillora::shell_tests
