/*
 * Follows the generate_report command from its arguments to the answer the page gets, against a
 * scripted service on loopback. The tests go in the order of the command's own steps: arguments
 * read, pairs checked, body built, reply judged, PDF kept. The rule behind many of them is that
 * issuing costs money, so a request must not go out for a broken input, and a reply that says the
 * report was issued must not be reported as something to try again.
 */
#include <gtest/gtest.h>

#include "support/pdf_store_access.hpp"
#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

constexpr const char* kEmission = "67e55044-10b1-426f-9247-bb680e5fe0c8";
constexpr const char* kReport = "0b7c1a52-3d3e-4f0e-9a7b-2c1d0e9f8a11";
constexpr const char* kContext = R"({"report_kind":"obstetrico1_tri","patient_id":"p-1"})";
// Has the opening marker the command looks for and little else; the command keeps the bytes as
// they are, so no real page is needed.
constexpr const char* kPdf = "%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n";
constexpr const char* kIssuedButUnavailable =
    "O laudo foi emitido e pode ter sido cobrado, mas o PDF não pôde ser aberto. Não gere novamente: "
    "recupere a cópia no Histórico.";

// The reply of a service that has issued the report. A test that passes its own headers replaces
// all three defaults, so leaving one out of the list is how it is made to be missing.
fake::Reply pdf_reply(std::string body = kPdf, fake::Headers extra = {{"x-quillora-report-id", kReport},
                                                                      {"x-quillora-charged-cents", "1490"},
                                                                      {"x-quillora-balance-cents", "8510"}}) {
  fake::Reply reply = fake::Reply::text(200, std::move(body), "application/pdf");
  for (auto& h : extra) reply.headers.push_back(std::move(h));
  return reply;
}

class WorkflowGenerateReport : public WorkflowTest {
 protected:
  // The handler holds its own copy of the reply, so the caller's may go out of scope. Serving
  // again inside a loop puts the new reply in place of the earlier one.
  void serve(fake::Reply reply) {
    server_->on("POST", "/generate-report", [reply](const fake::Request&) { return reply; });
  }
  Answer generate(const std::string& input) { return call("generate_report", R"({"input":)" + input + "}"); }
  // The smallest valid input, with further members appended as raw JSON text; an empty string adds
  // no comma, which would break the JSON.
  static std::string input_with(const std::string& members) {
    return std::string(R"({"emission_id":")") + kEmission + R"(","context":)" + kContext +
           R"(,"extracted":{"crl":45.2})" + (members.empty() ? "" : "," + members) + "}";
  }
};

// The texts are compared to the letter, as each case has one reason and a change of wording or of
// the order of checks would show. The array cases count places: seven are too few, ten too many,
// and with eight the reader gets as far as the null in the first place. The bad "g" is at position
// 36 because positions count from 1.
TEST_F(WorkflowGenerateReport, ArgumentsAreRefusedWithTheReadersTextsAndNothingIsSent) {
  const std::string ctx = kContext;
  const std::string id = kEmission;
  const std::string prefix = "invalid args `input` for command `generate_report`: ";
  struct Case {
    std::string args, reason;
  };
  const Case cases[] = {
      {"{}", "command generate_report missing required key input"},
      {R"({"input":"x"})", R"(invalid type: string "x", expected struct GenerateReportInput)"},
      {R"({"input":null})", "invalid type: null, expected struct GenerateReportInput"},
      {R"({"input":{"context":)" + ctx + R"(,"extracted":{}}})", "missing field `emission_id`"},
      {R"({"input":{"emission_id":")" + id + R"("}})", "missing field `context`"},
      {R"({"input":{"emission_id":")" + id + R"(","context":null}})", "missing field `extracted`"},
      {R"({"input":{"emission_id":null,"context":{},"extracted":{}}})",
       "invalid type: null, expected a formatted UUID string"},
      {R"({"input":{"emission_id":7,"context":{},"extracted":{}}})",
       "invalid type: integer `7`, expected a formatted UUID string"},
      {R"({"input":{"emission_id":"","context":{},"extracted":{}}})",
       "UUID parsing failed: invalid length: expected 32 hexadecimal digits, or 36 characters in the "
       "8-4-4-4-12 grouping, found 0"},
      {R"({"input":{"emission_id":"67e55044-10b1-426f-9247-bb680e5fe0cg","context":{},"extracted":{}}})",
       "UUID parsing failed: invalid character: expected a hexadecimal digit at position 36, found `g`"},
      // Members are read in the order of their keys: "clinic_id" before "emission_id", and a bad
      // member before any missing one.
      {R"({"input":{"emission_id":7,"clinic_id":"nope"}})",
       "UUID parsing failed: invalid length: expected 32 hexadecimal digits, or 36 characters in the "
       "8-4-4-4-12 grouping, found 4"},
      {R"({"input":{"conclusion_override":false}})", "invalid type: boolean `false`, expected a string"},
      {R"({"input":{"emission_id":")" + id + R"(","context":{},"extracted":{},"extraction_proof":1}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"input":{"emission_id":")" + id + R"(","context":{},"extracted":{},"supersedes_report_id":[]}})",
       "invalid type: sequence, expected a formatted UUID string"},
      {R"({"input":[")" + id + R"(",{},{},null,null,null,null]})",
       "invalid length 7, expected struct GenerateReportInput with 9 elements"},
      {R"({"input":[")" + id + R"(",{},{},null,null,null,null,null,null,null]})",
       "invalid length 10, expected fewer elements in array"},
      {R"({"input":[null,{},{},null,null,null,null,null]})",
       "invalid type: null, expected a formatted UUID string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Answer answer = call("generate_report", c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, refusal_json(prefix + c.reason));
  }
  // Checked once, after the whole table: not one of the cases reached the service.
  EXPECT_TRUE(server_->requests().empty());
}

// The proof goes with the original reading, and the reason of a rectification with the report it
// replaces. Presence is what counts: null is the same as absent, while an empty object or an empty
// string is a value, so {} with "" makes a full pair. In the last case one full pair does not make
// up for the other half.
TEST_F(WorkflowGenerateReport, PairedFieldsMustComeTogether) {
  serve(pdf_reply());
  const std::string other = R"("supersedes_report_id":")" + std::string(kReport) + "\"";
  struct Case {
    std::string members;
    bool sent;
  };
  const Case cases[] = {
      {"", true},
      {R"("extracted_original":null,"extraction_proof":null,"rectification":null,"supersedes_report_id":null)",
       true},
      {R"("extracted_original":{},"extraction_proof":"")", true},
      {R"("rectification":"erro_digitacao",)" + other, true},
      {R"("extraction_proof":"p")", false},
      {R"("extracted_original":{"a":1})", false},
      {R"("extracted_original":null,"extraction_proof":"p")", false},
      {R"("rectification":"erro_digitacao")", false},
      {other, false},
      {R"("extracted_original":{},"extraction_proof":"p","rectification":"r")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // Cleared for each case, so that the count below speaks of this case alone.
    server_->clear_requests();
    const Answer answer = generate(input_with(c.members));
    EXPECT_EQ(answer.ok, c.sent) << answer.json;
    EXPECT_EQ(server_->count("POST", "/generate-report"), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_EQ(answer.json, error_json("bad_request",
                                        "A tentativa de emissão está incompleta. Volte à "
                                        "conferência e tente novamente."));
    }
  }
}

// The service is to see one form of the body whatever the page sent: all nine keys, sorted, with
// null for what was absent and unknown members dropped. Nested objects are sorted too, while
// arrays keep their order.
TEST_F(WorkflowGenerateReport, TheBodyHoldsTheNineKeysSortedWithAbsentOnesAsNull) {
  serve(pdf_reply());
  // Ids are also accepted in upper case, in braces or as a URN; the expected bodies have each of
  // them in the plain lower-case form.
  const std::string upper_id = "{" + upper(kEmission) + "}";
  const std::string all_nine =
      R"({"extracted":[1,{"b":1,"a":2}],"unknown":{"x":1},"emission_id":")" + upper_id + R"(","context":)" +
      kContext +
      R"(,"extracted_original":{"z":0,"a":1.0},"extraction_proof":" prova ",)"
      R"("conclusion_override":"","rectification":"r","supersedes_report_id":"urn:uuid:)" +
      kReport + R"(","clinic_id":")" + upper(kReport) + R"("})";
  const std::string sorted_context = R"({"patient_id":"p-1","report_kind":"obstetrico1_tri"})";
  struct Case {
    std::string input, body;
  };
  // In the array form the place gives the meaning: the "c" in sixth place becomes
  // conclusion_override, and the ninth value is the clinic. The extracted reading may be of any
  // JSON type, here null, an array, a text and a number, and goes through as it is.
  const Case cases[] = {
      {std::string(R"({"emission_id":")") + kEmission + R"(","context":)" + kContext +
           R"(,"extracted":null,"emission":"ignored"})",
       R"({"clinic_id":null,"conclusion_override":null,"context":)" + sorted_context + R"(,"emission_id":")" +
           kEmission +
           R"(","extracted":null,"extracted_original":null,"extraction_proof":null,"rectification":null,)"
           R"("supersedes_report_id":null})"},
      {all_nine, R"({"clinic_id":")" + std::string(kReport) + R"(","conclusion_override":"","context":)" +
                     sorted_context + R"(,"emission_id":")" + kEmission +
                     R"(","extracted":[1,{"a":2,"b":1}],"extracted_original":{"a":1.0,"z":0},)"
                     R"("extraction_proof":" prova ","rectification":"r","supersedes_report_id":")" +
                     kReport + R"("})"},
      // The array forms: nine values, or eight without the clinic.
      {std::string(R"([")") + kEmission + R"(",)" + kContext + R"(,"texto",null,null,"c",null,null])",
       R"({"clinic_id":null,"conclusion_override":"c","context":)" + sorted_context + R"(,"emission_id":")" +
           kEmission +
           R"(","extracted":"texto","extracted_original":null,"extraction_proof":null,"rectification":null,)"
           R"("supersedes_report_id":null})"},
      {std::string(R"([")") + kEmission + R"(",)" + kContext + R"(,7,null,null,null,null,null,")" + kReport +
           R"("])",
       R"({"clinic_id":")" + std::string(kReport) + R"(","conclusion_override":null,"context":)" +
           sorted_context + R"(,"emission_id":")" + kEmission +
           R"(","extracted":7,"extracted_original":null,"extraction_proof":null,"rectification":null,)"
           R"("supersedes_report_id":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    server_->clear_requests();
    const Answer answer = generate(c.input);
    ASSERT_TRUE(answer.ok) << answer.json;
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    // Compared as text and not as parsed JSON, since two bodies that differ in the order of keys
    // or in 1.0 against 1 would pass as equal once parsed.
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(*requests[0].header("content-type"), "application/json");
    EXPECT_EQ(*requests[0].header("authorization"), "Bearer access-1");
  }
}

// The report id is required, the amounts are not: a missing or unusable amount is answered as null
// and the report still counts as issued. The id may come with spaces around it, in upper case or
// as a URN, and is answered in its plain form.
TEST_F(WorkflowGenerateReport, AnIssuedReportIsKeptAndAnsweredWithItsAmounts) {
  struct Case {
    fake::Headers headers;
    std::string charged, balance;
  };
  // The limit is 9007199254740991 either way. One step further, 9007199254740993 would be rounded
  // to 9007199254740992 in a double, so it gives null and not a wrong sum; the lowest 64-bit
  // integer is outside the range as well. A negative balance such as -20 is valid.
  const Case cases[] = {
      {{{"x-quillora-report-id", kReport},
        {"x-quillora-charged-cents", "1490"},
        {"x-quillora-balance-cents", "-20"}},
       "1490",
       "-20"},
      {{{"x-quillora-report-id", " urn:uuid:" + upper(kReport) + " "}}, "null", "null"},
      // The page reads numbers as doubles: only amounts it holds exactly are answered.
      {{{"x-quillora-report-id", kReport},
        {"x-quillora-charged-cents", "9007199254740991"},
        {"x-quillora-balance-cents", "-9007199254740991"}},
       "9007199254740991",
       "-9007199254740991"},
      {{{"x-quillora-report-id", kReport},
        {"x-quillora-charged-cents", "9007199254740993"},
        {"x-quillora-balance-cents", "-9223372036854775808"}},
       "null",
       "null"},
  };
  for (const auto& c : cases) {
    serve(pdf_reply(kPdf, c.headers));
    const Answer answer = generate(input_with(""));
    ASSERT_TRUE(answer.ok) << answer.json;
    const auto issued = nlohmann::json::parse(answer.json);
    // The handle is drawn anew for each report, so it is read from the answer first and then put
    // into the expected text, which fixes the order of the keys too.
    const auto handle = Uuid::parse(issued["handle"].get<std::string>());
    ASSERT_TRUE(handle);
    EXPECT_EQ(answer.json, R"({"handle":")" + handle->to_string() + R"(","url":")" +
                               std::string(kPdfUrlPrefix) + handle->to_string() + R"(","reportId":")" +
                               kReport + R"(","fileName":"laudo-)" + kReport + R"(.pdf","chargedCents":)" +
                               c.charged + R"(,"balanceCents":)" + c.balance + "}");
    auto bytes = state_->pdf_store.get(*handle);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(**bytes, kPdf);
  }
}

// A status outside 2xx is a refusal, whatever else the reply holds. A body in the service's own
// error form keeps its code, message and issues; HTML or a PDF gives the general server_error
// text, still with the real status.
TEST_F(WorkflowGenerateReport, TheServicesRefusalsReachThePageUnchangedAndAreNeverResent) {
  struct Case {
    int status;
    std::string body, code, message, issues;
  };
  const Case cases[] = {
      {402, R"({"error":"insufficient_credits","message":"Saldo insuficiente para emitir este laudo."})",
       "insufficient_credits", "Saldo insuficiente para emitir este laudo.", ""},
      {409, R"({"error":"emission_conflict","message":"Esta emissão já foi usada com outros dados."})",
       "emission_conflict", "Esta emissão já foi usada com outros dados.", ""},
      {422,
       R"({"error":"missing_required_fields","message":"Preencha os campos obrigatórios.",)"
       R"("issues":[{"field":"crl","severity":"error"}]})",
       "missing_required_fields", "Preencha os campos obrigatórios.",
       R"([{"field":"crl","severity":"error"}])"},
      {500, "<html>oops</html>", "server_error", "O servidor não conseguiu concluir a solicitação.", ""},
      // A PDF under a refused status is no report.
      {404, kPdf, "server_error", "O servidor não conseguiu concluir a solicitação.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    server_->clear_requests();
    fake::Reply reply = fake::Reply::json(c.status, c.body);
    // Even a refusal carries a report id here, so the test fails if the header alone were taken as
    // proof that a report was issued.
    reply.headers.push_back({"x-quillora-report-id", kReport});
    serve(reply);
    const Answer answer = generate(input_with(""));
    EXPECT_FALSE(answer.ok);
    // The whole object is compared, so an "issues" member where the service sent none is a failure
    // too.
    nlohmann::json expected = {{"code", c.code}, {"message", c.message}, {"status", c.status}};
    if (!c.issues.empty()) expected["issues"] = nlohmann::json::parse(c.issues);
    EXPECT_EQ(nlohmann::json::parse(answer.json), expected);
    // One request, even after a 500: the command does not repeat an attempt on its own.
    EXPECT_EQ(server_->count("POST", "/generate-report"), 1u);
  }
}

// A 2xx status means that the report exists and may have been charged, so whatever is wrong with
// the rest, the answer sends the doctor to the history and not back to the button.
TEST_F(WorkflowGenerateReport, AnUnusable2xxReplyMeansIssuedButUnavailableNeverTryAgain) {
  // The short PDF is 35 bytes long, so the 100 that arrive hold all of it, opening and end markers
  // included. What gives the reply away is the missing rest of the 4131 bytes, not the look of
  // those received.
  fake::Reply cut = pdf_reply(std::string(kPdf) + std::string(4096, 'x'));
  cut.stall_after_body_bytes = 100;  // the connection dies in the middle of the PDF
  cut.stall_for = std::chrono::milliseconds(20);
  // Apart from the cut one, each reply has one fault: no id, an id that is no UUID, a body without
  // the exact upper-case marker, an empty body. The last two ids differ from the good one in a
  // single digit: the version at the start of the third group (0 for 4), and the variant at the
  // start of the fourth (c for 9).
  const fake::Reply cases[] = {
      cut,
      pdf_reply(kPdf, {{"x-quillora-charged-cents", "1490"}}),  // no report id
      pdf_reply(kPdf, {{"x-quillora-report-id", "report-7"}}),
      pdf_reply("%pdf-1.4 lower case", {{"x-quillora-report-id", kReport}}),
      pdf_reply("", {{"x-quillora-report-id", kReport}}),
      // Ids whose version or variant the page refuses.
      pdf_reply(kPdf, {{"x-quillora-report-id", "0b7c1a52-3d3e-0f0e-9a7b-2c1d0e9f8a11"}}),
      pdf_reply(kPdf, {{"x-quillora-report-id", "0b7c1a52-3d3e-4f0e-ca7b-2c1d0e9f8a11"}}),
  };
  for (const auto& reply : cases) {
    server_->clear_requests();
    serve(reply);
    const Answer answer = generate(input_with(""));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, error_json("report_issued_but_unavailable", kIssuedButUnavailable));
    EXPECT_EQ(server_->count("POST", "/generate-report"), 1u);
  }
}

// The service has done its part and the fault is on this computer, yet the answer is the same as
// for a broken reply: the money may be gone, so a plain local error, which invites another try,
// would be wrong.
TEST_F(WorkflowGenerateReport, AStoreThatFailsAfterTheChargeMeansIssuedButUnavailable) {
  serve(pdf_reply());
  // Broken before the call but noticed after the reply, as the request still goes out.
  PdfStoreTestAccess::break_store(state_->pdf_store);
  const Answer answer = generate(input_with(""));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, error_json("report_issued_but_unavailable", kIssuedButUnavailable));
  EXPECT_EQ(server_->count("POST", "/generate-report"), 1u);
}

TEST_F(WorkflowGenerateReport, NoReplyAtAllIsANetworkErrorAndSignedOutSendsNothing) {
  // The connection goes before a status has come, unlike the reply cut in its body: nothing says
  // that a report was issued, so this is an ordinary network error.
  fake::Reply dropped;
  dropped.drop_connection = true;
  serve(dropped);
  Answer answer = generate(input_with(""));
  EXPECT_EQ(answer.json,
            error_json("network_error",
                       "Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente."));
  server_->clear_requests();
  // Without a token the command stops before the network. The list of requests is checked whole,
  // so a try at refreshing the session would show up as well.
  state_->api->forget_access_token();
  answer = generate(input_with(""));
  EXPECT_EQ(answer.json, error_json("unauthorized", "Entre novamente para continuar."));
  EXPECT_TRUE(server_->requests().empty());
}

// A 401 means the attempt was turned away before it was processed, which is why this one case may
// be sent again. The body must be identical, emission_id included, so that the service sees the
// same attempt and not a second report.
TEST_F(WorkflowGenerateReport, After401AndARefreshTheSameBodyGoesOnceMore) {
  // Shared and not captured by value, because an atomic cannot be copied and the handler may be.
  // fetch_add gives the count before the call: 0 for the first, which gets the 401, and 1 for the
  // second, which gets the PDF.
  auto calls = std::make_shared<std::atomic<int>>(0);
  server_->on("POST", "/generate-report", [calls](const fake::Request&) {
    if (calls->fetch_add(1) == 0) return fake::Reply::json(401, "{}");
    return pdf_reply();
  });
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    return fake::Reply::json(200, session_reply("access-2", "refresh-2"));
  });
  const Answer answer = generate(input_with(R"("conclusion_override":"ok")"));
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto requests = sent();
  // Two and not three: sent() leaves out the refresh, which must have happened in between for the
  // second request to carry access-2.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, requests[1].body);
  EXPECT_EQ(*requests[0].header("authorization"), "Bearer access-1");
  EXPECT_EQ(*requests[1].header("authorization"), "Bearer access-2");
  EXPECT_EQ(nlohmann::json::parse(answer.json)["reportId"], kReport);
}

}  // namespace
}  // namespace quillora::testing
