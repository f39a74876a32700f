/*
 * Checks how the report builder, history and revision commands turn their JSON arguments into HTTP
 * requests, and how the replies come back. Each test sets canned answers on the fixture's fake
 * server, runs commands through call() and compares the returned JSON, and where it matters the
 * recorded requests, as exact text. The request log lasts for a whole test, so a case that counts
 * requests has to clear it first. Refused arguments must leave that log empty, while service
 * errors and unusable replies turn into command errors.
 */
#include <gtest/gtest.h>

#include "api/api_client.hpp"
#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kId = "0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11";

using WorkflowReportLibrary = WorkflowTest;

// The builder input is forwarded whatever its JSON type, null and lists included, but object keys
// are sorted: {"z":1,"a":[true]} goes out as {"a":[true],"z":1}. The revision id is parsed instead
// of copied, so upper case in braces reaches the path in the lower-case hyphenated form of kId.
TEST_F(WorkflowReportLibrary, RequestsGoToTheirPathsWithTheInputAsItCame) {
  answer_json("POST", "/me/report-builder/conclusion", R"({"body":"Gestação tópica."})");
  answer_json("POST", "/me/report-builder/measurements", R"({"text":"CCN 45 mm"})");
  answer_json("GET", "/me/reports", R"({"reports":[]})");
  // Registered by path alone, although the request's target also carries ?include_clinic=true; the
  // query plays no part in finding the answer.
  answer_json("GET", std::string("/reports/") + kId + "/revision", R"({"report_id":"x"})");
  struct Case {
    std::string command, args, method, target;
    // nullopt means that no body is sent, which differs from the four-letter text null that the
    // first case expects.
    std::optional<std::string> body;
    std::string answer;
  };
  const Case cases[] = {
      {"builder_conclusion", R"({"input":null})", "POST", "/me/report-builder/conclusion", "null",
       R"({"body":"Gestação tópica."})"},
      {"builder_conclusion",
       R"({"input":{"style_guide":null,"report_kind":"obstetrico1_tri","body":"texto"}})", "POST",
       "/me/report-builder/conclusion",
       R"({"body":"texto","report_kind":"obstetrico1_tri","style_guide":null})",
       R"({"body":"Gestação tópica."})"},
      {"builder_measurements", R"({"input":[{"z":1,"a":[true]},"s"]})", "POST",
       "/me/report-builder/measurements", R"([{"a":[true],"z":1},"s"])", R"({"text":"CCN 45 mm"})"},
      {"get_report_history", "{}", "GET", "/me/reports", std::nullopt, R"({"reports":[]})"},
      {"get_report_revision", R"({"id":"{)" + upper(kId) + R"(}"})", "GET",
       std::string("/reports/") + kId + "/revision?include_clinic=true", std::nullopt,
       R"({"report_id":"x"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    // Without this the second case would find two requests in the log and fail the size check
    // below.
    server_->clear_requests();
    const Answer answer = call(c.command, c.args);
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, c.answer);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(*requests[0].header("authorization"), "Bearer access-1");
    if (c.body) {
      EXPECT_EQ(requests[0].body, *c.body);
      EXPECT_EQ(*requests[0].header("content-type"), "application/json");
    } else {
      // A GET must carry neither a body nor a content type; header() gives a null pointer for a
      // header that is absent.
      EXPECT_TRUE(requests[0].body.empty());
      EXPECT_EQ(requests[0].header("content-type"), nullptr);
    }
  }
}

TEST_F(WorkflowReportLibrary, MissingOrMalformedArgumentsSendNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"builder_measurements",
       "invalid args `input` for command `builder_measurements`: command "
       "builder_measurements missing required key input"},
      {"get_report_revision",
       "invalid args `id` for command `get_report_revision`: command get_report_revision "
       "missing required key id"},
  };
  for (const auto& [command, text] : cases) EXPECT_EQ(call(command, "{}").json, refusal_json(text));
  // The id becomes part of the URL path, so text that is not a UUID is refused before any request
  // is made.
  EXPECT_EQ(call("get_report_revision", R"({"id":"reports/1"})").json,
            refusal_json("invalid args `id` for command `get_report_revision`: invalid value: string "
                         "\"reports/1\", expected a UUID string"));
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(WorkflowReportLibrary, ServiceErrorsAndEmptyRepliesComeBackAsCommandErrors) {
  answer_json("GET", std::string("/reports/") + kId + "/revision",
              R"({"error":"report_not_found","message":"Laudo não encontrado.","issues":{"id":"x"}})", 404);
  // The service's error field comes back as code and the HTTP status is added, while message and
  // issues keep their content.
  EXPECT_EQ(
      call("get_report_revision", std::string(R"({"id":")") + kId + "\"}").json,
      R"({"code":"report_not_found","issues":{"id":"x"},"message":"Laudo não encontrado.","status":404})");
  // An empty body is not JSON, so the command fails although the service reported no error.
  answer_json("GET", "/me/reports", "");
  EXPECT_EQ(call("get_report_history").json,
            error_json("invalid_server_response",
                       "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."));
}

TEST_F(WorkflowReportLibrary, AHistoryPastTheReplyBoundSaysSo) {
  // Some 125,000 reports: a valid history, one entry's worth over the bound.
  const std::string entry =
      R"({"id":"0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11","report_kind":"tireoide","ga_display":null,)"
      R"("charged_cents":1490,"month_sequence":1,"created_at":"2026-03-10T01:30:00Z","supersedes":null,)"
      R"("rectification":null,"ruleset_version":"demo-2026.09"})";
  std::string body = R"({"reports":[)";
  // The loop stops at the first append past the bound, so the excess is at most one entry and its
  // comma. Room for two entries covers that and the closing brace without reallocating.
  body.reserve(kMaxJsonReplyBytes + 2 * entry.size());
  while (body.size() <= kMaxJsonReplyBytes) body += entry + ",";
  // Turns the last comma into the closing bracket. The reply is then well-formed JSON, and its
  // size is the one ground left for refusing it.
  body.back() = ']';
  body += "}";
  answer_json("GET", "/me/reports", body);
  EXPECT_EQ(call("get_report_history").json,
            error_json("history_too_large",
                       "O histórico é grande demais para ser mostrado de uma vez. Seus laudos continuam "
                       "guardados no Quillora."));
  // A refusal of the service is still its own.
  answer_json("GET", "/me/reports", R"({"error":"server_busy","message":"Tente mais tarde."})", 503);
  // The 503 has replaced the oversized reply on the same path. It brought no issues, and the key
  // is then left out instead of being null.
  EXPECT_EQ(call("get_report_history").json,
            R"({"code":"server_busy","message":"Tente mais tarde.","status":503})");
}

}  // namespace
}  // namespace quillora::testing
