// The demo service's review road: the history it starts with, the check of a review and
// the refusal of an incomplete emission, over HTTP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "demo_http.hpp"
#include "demo_service.hpp"
#include "demo_state.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

using quillora::fake::testing::Answer;

// Each test gets its own server, demo service and HTTP client. A test signs in first, and the
// token kept here then goes with its later requests.
class DemoReview : public ::testing::Test {
 protected:
  // GET without a body, POST with one.
  Answer call(const std::string& path, const std::optional<json>& body = std::nullopt) {
    // An empty token_ makes call_json leave out the Authorization header, which is how the sign-in
    // requests are sent.
    const Answer answer =
        quillora::fake::testing::call_json(client_, server_, body ? "POST" : "GET", path, body, token_);
    EXPECT_NE(answer.status, 0) << "no reply";
    return answer;
  }

  // Asks for a code, then trades it for a session with the fixed development code. A failed ASSERT
  // leaves only this helper: token_ stays empty and the test goes on, so its later requests go out
  // without a bearer token.
  void sign_in(const std::string& phone, const char* purpose) {
    token_.clear();
    const auto challenge =
        call("/auth/whatsapp/request",
             json{{"purpose", purpose}, {"full_name", "Dra. Teste"}, {"phone_e164", phone}});
    ASSERT_EQ(challenge.status, 200) << challenge.body;
    const auto session = call("/auth/whatsapp/verify",
                              json{{"challenge_id", challenge.body["challenge_id"]}, {"code", "123456"}});
    ASSERT_EQ(session.status, 200) << session.body;
    token_ = session.body["access_token"].get<std::string>();
  }

  // The emission, whose reply is a PDF and not JSON.
  auto generate(const json& emission) {
    // Goes to the client directly because tests need the raw bytes and the reply's headers, and
    // call() keeps neither.
    quillora::fake::testing::HttpCall http{.method = "POST", .url = server_.base_url() + "generate-report"};
    http.body = emission.dump();
    http.headers = {"Content-Type: application/json", "Authorization: Bearer " + token_};
    return client_.perform(http);
  }

  // The seeded physician, who has a signature and one clinic.
  void sign_in_seeded() { sign_in("+5511999990000", "login"); }

  // The review of the report the history starts with, as a rectification sends it.
  json seeded_review() {
    // Needs a signed-in account with a history; at(0) throws if the history is empty. The revision
    // supplies the context, the values and the conclusion, while the clinic comes from /me. Tests
    // copy the result and spoil or extend single fields.
    const auto history = call("/me/reports");
    EXPECT_EQ(history.status, 200) << history.body;
    const json entry = history.body["reports"].at(0);
    const auto revision = call("/reports/" + entry["id"].get<std::string>() + "/revision");
    EXPECT_EQ(revision.status, 200) << revision.body;
    const auto me = call("/me");
    return {{"context", revision.body["context"]},
            {"extracted", revision.body["extracted"]},
            {"conclusion_override", revision.body["conclusion_override"]},
            {"supersedes_report_id", entry["id"]},
            {"clinic_id", me.body["clinic"]["id"]}};
  }

  // Reduces the issues to pairs of route and first field key, dropping those of any other
  // severity. The reply's order is kept, so comparing two results also compares the order.
  static std::vector<std::pair<std::string, std::string>> errors(const json& issues) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& issue : issues) {
      if (issue["severity"] == "error")
        found.emplace_back(issue["target"]["route"], issue["target"]["field_keys"].at(0));
    }
    return found;
  }

  // Built in this order, since install_demo_service needs the server.
  Server server_;
  std::shared_ptr<DemoState> state_ = install_demo_service(server_);
  quillora::fake::testing::CurlClient client_;
  std::string token_;
};

TEST_F(DemoReview, HistoryStartsWithAFormReportWhoseRevisionReopensIt) {
  sign_in_seeded();
  const auto history = call("/me/reports");
  ASSERT_EQ(history.status, 200) << history.body;
  ASSERT_EQ(history.body["reports"].size(), 1u);
  const json entry = history.body["reports"][0];
  EXPECT_EQ(entry["report_kind"], "obstetrico2_tri");
  EXPECT_EQ(entry["ga_display"], "28s 2d");
  // Nothing was replaced by this report; a rectification is what names an earlier one.
  EXPECT_TRUE(entry["supersedes"].is_null());

  const auto revision = call("/reports/" + entry["id"].get<std::string>() + "/revision");
  ASSERT_EQ(revision.status, 200) << revision.body;
  // Issued from the form: no written body, values and a conclusion of its own.
  EXPECT_FALSE(revision.body["context"].contains("document_body"));
  // The values come back as numbers, ready to be sent again in a review.
  EXPECT_EQ(revision.body["extracted"]["bpd"], 71.5);
  EXPECT_EQ(revision.body["patient"]["full_name"], "Maria Aparecida Souza");
  EXPECT_EQ(revision.body["patient"]["birthdate"], "1985-03-12");
  EXPECT_FALSE(revision.body["conclusion_override"].get<std::string>().empty());
  // call() parses replies without throwing, so a PDF merely gives a discarded body and the status
  // can still be checked.
  const auto pdf = call("/reports/" + entry["id"].get<std::string>() + "/pdf");
  EXPECT_EQ(pdf.status, 200);

  // The same account sees the same history again, not a second seeded report.
  EXPECT_EQ(call("/me/reports").body["reports"].size(), 1u);
}

// The pages of a PDF, and whether its cross-reference table is where its trailer says.
struct PdfShape {
  std::size_t pages = 0;
  bool xref_found = false;
};

// Scans the raw bytes instead of parsing the PDF, so it depends on the exact spacing the demo
// writes. The search text ends in "/Parent", which keeps the page tree's own "/Type /Pages" entry
// out of the count.
PdfShape shape_of(const std::string& pdf) {
  PdfShape shape;
  for (auto at = pdf.find("/Type /Page /Parent"); at != std::string::npos;
       at = pdf.find("/Type /Page /Parent", at + 1))
    ++shape.pages;
  // Searches from the end because the last startxref is the one that a PDF reader follows.
  const auto start = pdf.rfind("startxref\n");
  if (start != std::string::npos) {
    // "startxref\n" has 10 characters, so the substring begins at the digits and stoul stops at
    // the line end: "startxref\n1234\n" gives 1234. The five bytes at that offset must be
    // "xref\n". An offset beyond the end makes compare throw, which fails the test as well.
    const std::size_t offset = std::stoul(pdf.substr(start + 10));
    shape.xref_found = pdf.compare(offset, 5, "xref\n") == 0;
  }
  return shape;
}

// --report-pages: every copy and every emission has that many pages, each numbered when more than one.
TEST_F(DemoReview, ReportsHaveThePagesTheDemoWasStartedWith) {
  sign_in_seeded();
  // One page and several pages take different paths: numbering appears only in the second.
  for (const int pages : {1, 4}) {
    SCOPED_TRACE(pages);
    state_->report_pages = pages;
    const json review = seeded_review();
    const std::string id = review["supersedes_report_id"];
    quillora::fake::testing::HttpCall http{.method = "GET",
                                           .url = server_.base_url() + "reports/" + id + "/pdf"};
    http.headers = {"Authorization: Bearer " + token_};
    const auto copy = client_.perform(http);
    json emission = review;
    // Each round sends an id of its own, so that the second emission is not a repeat of the first.
    emission["emission_id"] =
        pages == 1 ? "6f1c2a9e-4b7d-4c3e-9a2b-1d0e8f7a6b51" : "6f1c2a9e-4b7d-4c3e-9a2b-1d0e8f7a6b54";
    emission["rectification"] = "correcao";
    const auto issued = generate(emission);
    // The stored copy and the fresh emission must both follow the page setting, so they go through
    // the same checks.
    for (const auto* reply : {&copy, &issued}) {
      ASSERT_EQ(reply->status, 200) << reply->body;
      const PdfShape shape = shape_of(reply->body);
      EXPECT_EQ(shape.pages, static_cast<std::size_t>(pages));
      EXPECT_TRUE(shape.xref_found);
      // The page tree states its own count, which must agree with the page objects counted above.
      EXPECT_NE(reply->body.find("/Count " + std::to_string(pages) + " >>"), std::string::npos);
      // Numbered only when more than one, in Latin-1 as the page's text is written.
      if (pages == 1) {
        // \xE1 is the single Latin-1 byte for á; the escape ends at the g, which is not a
        // hexadecimal digit.
        EXPECT_EQ(reply->body.find("(P\xE1gina "), std::string::npos);
      } else {
        // Finding the last page's label is enough to show both the number and the total.
        EXPECT_NE(reply->body.find("(P\xE1gina 4 de 4)"), std::string::npos);
      }
    }
  }
}

TEST_F(DemoReview, ACompleteReviewIsReadyAndItsRectificationIssues) {
  sign_in_seeded();
  const json review = seeded_review();
  const auto checked = call("/validate-report", review);
  ASSERT_EQ(checked.status, 200) << checked.body;
  EXPECT_EQ(checked.body["ready"], true) << checked.body;
  EXPECT_TRUE(errors(checked.body["issues"]).empty());

  // Recalculation takes just the context and the values, without conclusion or clinic.
  const auto calculated =
      call("/recalculate", json{{"context", review["context"]}, {"extracted", review["extracted"]}});
  ASSERT_EQ(calculated.status, 200);
  EXPECT_EQ(calculated.body["calculation_status"]["code"], "ready");

  // An emission is the checked review plus its own id and, since it supersedes a report, the kind
  // of rectification.
  json emission = review;
  emission["emission_id"] = "6f1c2a9e-4b7d-4c3e-9a2b-1d0e8f7a6b5c";
  emission["rectification"] = "correcao";
  const auto issued = generate(emission);
  EXPECT_EQ(issued.status, 200) << issued.body;
  // The name is given in lower case because the client stores header names that way.
  ASSERT_NE(issued.header("x-quillora-report-id"), nullptr);
  // The superseded report stays in the history beside the new one.
  EXPECT_EQ(call("/me/reports").body["reports"].size(), 2u);
}

TEST_F(DemoReview, AnIncompleteReviewIsRefusedWithIssuesRoutedToTheFormAndTheClinic) {
  sign_in_seeded();
  json review = seeded_review();
  // Three separate gaps: a missing value, a conclusion of blanks only and a null clinic. Each must
  // give one error, so blanks count as no text.
  review["extracted"].erase("exam_date_iso_extracted");
  review["conclusion_override"] = "  ";
  review["clinic_id"] = nullptr;
  const auto checked = call("/validate-report", review);
  ASSERT_EQ(checked.status, 200) << checked.body;
  EXPECT_EQ(checked.body["ready"], false);
  using Route = std::pair<std::string, std::string>;
  // The order is part of the check: the two form errors come first and the clinic last.
  EXPECT_EQ(errors(checked.body["issues"]), (std::vector<Route>{{"review", "exam_date_iso_extracted"},
                                                                {"review", "conclusion_override"},
                                                                {"clinic", "clinic_id"}}));

  // The emission refuses the same review with the same issues.
  review["emission_id"] = "6f1c2a9e-4b7d-4c3e-9a2b-1d0e8f7a6b5c";
  review["rectification"] = "correcao";
  // Sent with call() and not generate(), because a refusal is JSON and its issues have to be read.
  const auto refused = call("/generate-report", review);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body["error"], "missing_required_fields");
  EXPECT_EQ(errors(refused.body["issues"]), errors(checked.body["issues"]));

  // A written report has its text in the body and needs no separate conclusion.
  json written = seeded_review();
  // The text now carries the report, so the null conclusion raises no error here, while the blank
  // one above did.
  written["context"]["document_body"] = "Exame sem alterações.";
  written["conclusion_override"] = nullptr;
  EXPECT_EQ(call("/validate-report", written).body["ready"], true);
}

TEST_F(DemoReview, AWrittenReportIsAskedOnlyForWhatThePaperAndItsStepsGive) {
  sign_in_seeded();
  const json clinic = call("/me").body["clinic"]["id"];
  // A new obstetric report written on the paper, its patient identified, no exam files read.
  const auto written = [&](const std::string& body, const json& extracted) {
    // The conclusion repeats the body, or is null when the body is empty. The blank case is a
    // space and a line break, which is not empty(), so it travels as text and the service itself
    // has to see that it is blank.
    return json{{"context",
                 {{"report_kind", "obstetrico2_tri"},
                  {"patient_id", "p"},
                  {"patient_name", "Luiza Campos Ferreira"},
                  {"patient_birthdate_iso", "1992-07-05"},
                  {"document_body", body}}},
                {"extracted", extracted},
                {"conclusion_override", body.empty() ? json(nullptr) : json(body)},
                {"supersedes_report_id", nullptr},
                {"clinic_id", clinic}};
  };
  using Route = std::pair<std::string, std::string>;
  // An empty `errors` means that the review must be ready.
  struct Case {
    const char* about;
    json review;
    std::vector<Route> errors;
  };
  const Case cases[] = {
      {"text only", written("Gestação única, feto vivo.", json::object()), {}},
      {"text and the reading's date",
       written("Gestação única.", {{"exam_date_iso_extracted", "2026-03-10"}}),
       {}},
      {"blank paper", written(" \n", json::object()), {{"review", "conclusion_override"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    const auto checked = call("/validate-report", c.review);
    ASSERT_EQ(checked.status, 200) << checked.body;
    EXPECT_EQ(errors(checked.body["issues"]), c.errors) << checked.body;
    // Ties the flag to the list: ready exactly when no error is expected.
    EXPECT_EQ(checked.body["ready"], c.errors.empty());
  }
  // Index 2 is the blank paper. Its message speaks of the report's text, although the field key is
  // conclusion_override.
  const auto blank = call("/validate-report", cases[2].review);
  EXPECT_EQ(blank.body["issues"][0]["message"], "Escreva o texto do laudo.");

  // A first emission: supersedes_report_id is null, so no rectification kind is sent.
  json emission = cases[0].review;
  emission["emission_id"] = "0c2b8f4e-7a1d-4e3b-9c5f-2d6e8a0b1c3d";
  const auto issued = generate(emission);
  EXPECT_EQ(issued.status, 200) << issued.body;
  // Without a single value the calculation still counts as ready, because the report is written as
  // text.
  const auto calculated =
      call("/recalculate", json{{"context", cases[0].review["context"]}, {"extracted", json::object()}});
  EXPECT_EQ(calculated.body["calculation_status"]["code"], "ready");
}

TEST_F(DemoReview, APhysicianWithoutASignatureIsSentToTheProfile) {
  // A phone number that signs up anew gets an account without a signature.
  sign_in("+5511988887777", "signup");
  const auto me = call("/me");
  ASSERT_EQ(me.status, 200) << me.body;
  // Text, exam date and clinic are all filled in, so the signature is the one gap left. Its error
  // leads to the profile and not to the form.
  const json review = {
      {"context", {{"report_kind", "abdome_superior"}, {"patient_id", "p"}, {"document_body", "Texto."}}},
      {"extracted", {{"exam_date_iso_extracted", "2026-03-10"}}},
      {"conclusion_override", nullptr},
      {"supersedes_report_id", nullptr},
      {"clinic_id", me.body["clinic"]["id"]}};
  const auto checked = call("/validate-report", review);
  ASSERT_EQ(checked.status, 200) << checked.body;
  EXPECT_EQ(checked.body["ready"], false);
  EXPECT_EQ(errors(checked.body["issues"]),
            (std::vector<std::pair<std::string, std::string>>{{"profile", "signature"}}));
}

TEST_F(DemoReview, GestationalResultsWaitForTheGestationalAge) {
  sign_in_seeded();
  const json context = {{"report_kind", "obstetrico1_tri"}, {"patient_id", "p"}};
  // A number of fetuses alone does not date the pregnancy, and this context has no written body to
  // stand in for the values.
  const auto undated = call("/recalculate", json{{"context", context}, {"extracted", {{"numero_fetos", 1}}}});
  EXPECT_EQ(undated.body["calculation_status"]["code"], "incomplete");
  // A gestational age of 12 weeks and 3 days is enough to make the calculation ready, even without
  // the number of fetuses.
  const auto dated =
      call("/recalculate",
           json{{"context", context}, {"extracted", {{"ga_weeks_extracted", 12}, {"ga_days_extracted", 3}}}});
  EXPECT_EQ(dated.body["calculation_status"]["code"], "ready");
  // A thyroid report has no gestational age to wait for, so it is ready even with no values.
  const auto general = call(
      "/recalculate",
      json{{"context", {{"report_kind", "tireoide"}, {"patient_id", "p"}}}, {"extracted", json::object()}});
  EXPECT_EQ(general.body["calculation_status"]["code"], "ready");
}

}  // namespace
}  // namespace quillora::fake::demo
