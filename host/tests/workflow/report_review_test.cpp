/*
 * Runs validate_report and recalculate_report against the fixture's fake server and compares
 * request bodies, answers and refusals as exact text. The input is read into known fields, given
 * either as an object or as a list by position, and written out again with sorted keys, so the
 * body sent is not simply the text passed in. Input that cannot be read is refused before a
 * request goes out. Successful replies return as sorted JSON, failures return as an error object,
 * and a 401 leads to one repeat with a new token.
 */
#include <gtest/gtest.h>

#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kId = "0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11";
constexpr const char* kContext = R"({"report_kind":"obstetrico1_tri","patient_id":"p-1"})";
// The same object as kContext with its keys in alphabetical order, as it has to appear inside a
// body. The two must change together, or the comparisons of whole bodies fail.
constexpr const char* kSorted = R"({"patient_id":"p-1","report_kind":"obstetrico1_tri"})";

using WorkflowReview = WorkflowTest;

// Optional fields that were left out are written as null, unknown ones such as emission_id are
// dropped, and an empty conclusion_override stays "" instead of becoming null. UUIDs may arrive in
// upper case, in braces or after urn:uuid: and all leave in one lower-case hyphenated form.
TEST_F(WorkflowReview, BodiesHoldEveryFieldSortedWithUuidsWrittenLowerCase) {
  answer_json("POST", "/validate-report", R"({"ready":true,"issues":[]})");
  answer_json("POST", "/recalculate", R"({"context":{}})");
  const std::string ctx = kContext;
  const std::string sorted = kSorted;
  const std::string id = kId;
  struct Case {
    std::string command, input, path, body;
  };
  // By position the order is context, extracted, conclusion_override, supersedes_report_id,
  // clinic_id. A list of four is enough, and clinic_id then goes out as null. recalculate_report
  // reads just context and extracted, so its clinic_id "zz" is ignored and not even checked as a
  // UUID.
  const Case cases[] = {
      {"validate_report", R"({"extracted":{"b":2,"a":1},"context":)" + ctx + R"(,"emission_id":"x"})",
       "/validate-report",
       R"({"clinic_id":null,"conclusion_override":null,"context":)" + sorted +
           R"(,"extracted":{"a":1,"b":2},"supersedes_report_id":null})"},
      {"validate_report",
       R"({"context":)" + ctx + R"(,"extracted":null,"conclusion_override":"","supersedes_report_id":"{)" +
           upper(id) + R"(}","clinic_id":"urn:uuid:)" + id + R"("})",
       "/validate-report",
       R"({"clinic_id":")" + id + R"(","conclusion_override":"","context":)" + sorted +
           R"(,"extracted":null,"supersedes_report_id":")" + id + R"("})"},
      {"validate_report", "[" + ctx + R"(,[3,"x"],null,")" + upper(id) + R"("])", "/validate-report",
       R"({"clinic_id":null,"conclusion_override":null,"context":)" + sorted +
           R"(,"extracted":[3,"x"],)"
           R"("supersedes_report_id":")" +
           id + R"("})"},
      {"validate_report", "[" + ctx + R"(,42,"c",null,")" + id + R"("])", "/validate-report",
       R"({"clinic_id":")" + id + R"(","conclusion_override":"c","context":)" + sorted +
           R"(,"extracted":42,"supersedes_report_id":null})"},
      {"recalculate_report", R"({"context":)" + ctx + R"(,"extracted":{"crl":45.0},"clinic_id":"zz"})",
       "/recalculate", R"({"context":)" + sorted + R"(,"extracted":{"crl":45.0}})"},
      {"recalculate_report", "[" + ctx + R"(,"t"])", "/recalculate",
       R"({"context":)" + sorted + R"(,"extracted":"t"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    server_->clear_requests();
    const Answer answer = call(c.command, R"({"input":)" + c.input + "}");
    ASSERT_TRUE(answer.ok) << answer.json;
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, c.path);
    // Comparing text instead of parsed JSON also pins the key order and the spelling of numbers:
    // 45.0 must not turn into 45.
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(*requests[0].header("content-type"), "application/json");
  }
}

// context and extracted have to be present, but null counts as present: {"context":null} is
// refused for the missing extracted, not for the null. The optional fields are strict about their
// type, and an empty string is a malformed UUID, not an absent one.
TEST_F(WorkflowReview, MalformedInputsAreTheBridgesTextAndSendNothing) {
  const std::string ctx = kContext;
  struct Case {
    std::string command, input, reason;
  };
  // Lists are bounded at both ends. For validate_report three elements are too few and six too
  // many; for recalculate_report the same holds for one and three. A short list is refused with
  // the struct's name and full size, a long one with a request for fewer elements.
  const Case cases[] = {
      {"validate_report", R"({"context":)" + ctx + "}", "missing field `extracted`"},
      {"validate_report", R"({"extracted":{}})", "missing field `context`"},
      {"validate_report", R"({"context":{},"extracted":{},"supersedes_report_id":""})",
       "UUID parsing failed: invalid length: expected 32 hexadecimal digits, or 36 characters in the "
       "8-4-4-4-12 grouping, found 0"},
      {"validate_report", R"({"context":{},"extracted":{},"clinic_id":""})",
       "UUID parsing failed: invalid length: expected 32 hexadecimal digits, or 36 characters in the "
       "8-4-4-4-12 grouping, found 0"},
      {"validate_report", R"({"context":{},"extracted":{},"clinic_id":12})",
       "invalid type: integer `12`, expected a formatted UUID string"},
      {"validate_report", R"({"context":{},"extracted":{},"conclusion_override":{}})",
       "invalid type: map, expected a string"},
      {"validate_report", "[" + ctx + ",{},null]",
       "invalid length 3, expected struct ValidateReportInput with 5 elements"},
      {"validate_report", "[" + ctx + ",{},null,null,null,null]",
       "invalid length 6, expected fewer elements in array"},
      {"validate_report", "true", "invalid type: boolean `true`, expected struct ValidateReportInput"},
      {"recalculate_report", "[" + ctx + "]",
       "invalid length 1, expected struct ReportDataInput with 2 elements"},
      {"recalculate_report", "[" + ctx + ",{},{}]", "invalid length 3, expected fewer elements in array"},
      {"recalculate_report", R"({"context":null})", "missing field `extracted`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Answer answer = call(c.command, R"({"input":)" + c.input + "}");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, refusal_json("invalid args `input` for command `" + c.command + "`: " + c.reason));
  }
  // Here the input key itself is absent, so the refusal is about the command's argument and not
  // about a field inside it.
  EXPECT_EQ(call("recalculate_report", "{}").json,
            refusal_json("invalid args `input` for command `recalculate_report`: command recalculate_report "
                         "missing required key input"));
  // The log is not cleared in this test, so a request from any call above would still show up
  // here.
  EXPECT_TRUE(server_->requests().empty());
}

// The shape of a successful reply is not checked: a bare list comes back as it is, just like an
// object. What fails is a body that is not JSON.
TEST_F(WorkflowReview, RepliesPassThroughSortedAndRefusalsKeepTheServicesWords) {
  const std::string input = R"({"input":{"context":)" + std::string(kContext) + R"(,"extracted":{}}})";
  struct Case {
    int status;
    std::string reply, answer;
    bool ok;
  };
  // An empty body is judged by its status. With 200 it is an incompatible reply; with 429 the
  // service sent no words, so the code and message are supplied on the application's side and the
  // status is kept.
  const Case cases[] = {
      {200, R"({"ready":false,"issues":[{"z":1,"field":"crl"}],"derivation_ruleset_version":"v1"})",
       R"({"derivation_ruleset_version":"v1","issues":[{"field":"crl","z":1}],"ready":false})", true},
      {200, R"([1,"dois",3.5])", R"([1,"dois",3.5])", true},
      {200, "",
       error_json("invalid_server_response",
                  "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."),
       false},
      {422, R"({"error":"missing_required_fields","message":"Faltam campos.","issues":[{"field":"crl"}]})",
       R"({"code":"missing_required_fields","issues":[{"field":"crl"}],"message":"Faltam campos.","status":422})",
       false},
      {429, "",
       R"({"code":"too_many_requests","message":"Muitas tentativas. Aguarde um pouco e tente novamente.","status":429})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Each pass replaces the answer for the same path, so the one input above serves every case.
    answer_json("POST", "/validate-report", c.reply, c.status);
    const Answer answer = call("validate_report", input);
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.json, c.answer);
  }
}

// The caller sees just the final answer: the 401 of the first attempt does not surface once the
// repeat succeeds.
TEST_F(WorkflowReview, After401TheRecalculationIsSentOnceMoreWithTheNewToken) {
  answer_after_refresh("POST", "/recalculate", R"({"calculation_status":{"code":"ok"}})");
  const Answer answer =
      call("recalculate_report", R"({"input":{"context":)" + std::string(kContext) + R"(,"extracted":{}}})");
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, R"({"calculation_status":{"code":"ok"}})");
  const auto requests = sent();
  ASSERT_EQ(requests.size(), 2u);
  // The repeat must carry the very same body; the token is what changes between the two attempts.
  EXPECT_EQ(requests[0].body, requests[1].body);
  EXPECT_EQ(*requests[1].header("authorization"), "Bearer access-2");
}

}  // namespace
}  // namespace quillora::testing
