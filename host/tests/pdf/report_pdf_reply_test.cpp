// Report PDF replies read from the service double.
#include <gtest/gtest.h>

#include "pdf/report_pdf_reply.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {
namespace {

// A version 4 UUID with variant digit 8, so it passes the id rule tested further down. It contains
// letters, which makes the upper-case variant a different text. The result of parse is
// dereferenced unchecked during static initialization, so the literal has to stay parseable.
const Uuid kReport = *Uuid::parse("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b");

// Passed as the callback that supplies the producer's error. Its code differs from "network_error"
// and from the service's own codes, so a test can tell from the code which path refused the reply.
CommandError producer() { return {"producer_error", "sem PDF"}; }

class ReportPdfReply : public ServiceTest {
 protected:
  // Signing in comes after the base set-up because fetch() sends an authorized request.
  void SetUp() override {
    ServiceTest::SetUp();
    sign_in();
  }
  // Sends a real request to the service double and passes the response to the reader under test. A
  // failed send returns early with its own error, so the producer's error can come only from the
  // reader. Tests call this several times and count on the newest handler for the route answering.
  CmdResult<ReportPdf> fetch(fake::Reply reply, std::optional<Uuid> known = std::nullopt,
                             BodyFailure on_failure = BodyFailure::network_error) {
    server_->on("GET", "/reports/x/pdf", [reply](const fake::Request&) { return reply; });
    auto sent = api_->send_authorized(http::Method::Get, "reports/x/pdf", nullptr, report_pdf_send_options());
    if (!sent) return std::move(sent).error();
    return read_report_pdf_response(std::move(sent).value(), known, producer, on_failure);
  }
  // A header list given by the caller replaces the default one. Tests that add amounts must
  // therefore repeat the report id, and passing {} sends a PDF with no id at all.
  static fake::Reply pdf(std::string body,
                         fake::Headers headers = {{"x-quillora-report-id", kReport.to_string()}}) {
    fake::Reply reply = fake::Reply::text(200, std::move(body), "application/pdf");
    for (auto& h : headers) reply.headers.push_back(std::move(h));
    return reply;
  }
};

TEST_F(ReportPdfReply, BodiesAtTheBounds) {
  // A 32 MiB body through a Debug build on a busy machine needs more than the usual few seconds.
  http::Settings patient = fast_settings();
  patient.read_timeout = http::Milliseconds(20000);
  patient.total_timeout = http::Milliseconds(120000);
  // SetUp signed in under the usual settings, so the test connects again with the longer timeouts
  // and repeats the sign-in before its first fetch.
  connect(patient);
  sign_in();
  // The prefix "%PDF-" takes 5 bytes, so 5 + (bound - 5) is exactly the bound, and the single "p"
  // added in the next case crosses it.
  const std::string max = "%PDF-" + std::string(kMaxReportPdfBytes - 5, 'p');
  const struct {
    const char* name;
    std::string body;
    bool accepted;
  } cases[] = {
      {"exactly 32 MiB", max, true},
      {"one byte more", max + "p", false},
      {"the five bytes %PDF-", "%PDF-", true},
      {"four bytes", "%PDF", false},
      {"empty", "", false},
      {"lower case", "%pdf-1.7", false},
      {"a blank first", " %PDF-1.7", false},
  };
  for (const auto& c : cases) {
    auto read = fetch(pdf(c.body));
    ASSERT_EQ(read.ok(), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(read->bytes.size(), c.body.size()) << c.name;
      EXPECT_EQ(read->report_id, kReport);
    } else {
      EXPECT_EQ(read.error().code, "producer_error") << c.name;
    }
  }
}

// When no length is announced the client stops reading past the bound all the same.
TEST(ReportPdfReplyUnannounced, AnOverlongBodyGivesTheProducersError) {
  http::Response reply;
  reply.status = 200;
  reply.headers = {{"x-quillora-report-id", kReport.to_string()}};
  reply.body = "%PDF-" + std::string(100, 'p');
  // The body holds just 105 bytes, far below the bound, so the refusal has to come from the body
  // state and not from the length.
  reply.body_state = http::BodyState::too_large;
  EXPECT_EQ(read_report_pdf_response(reply, std::nullopt, producer).error().code, "producer_error");
  // A reader that was not given the bound refuses the length itself.
  reply.body_state = http::BodyState::complete;
  // 5 + (bound - 4) is one byte over the bound, this time with a body state that reports no
  // problem.
  reply.body = "%PDF-" + std::string(kMaxReportPdfBytes - 4, 'p');
  EXPECT_EQ(read_report_pdf_response(reply, std::nullopt, producer).error().code, "producer_error");
}

TEST_F(ReportPdfReply, AFailedStatusIsTheServicesError) {
  // Body and content type both look like a PDF, so the status has to be judged before the content.
  auto read = fetch(fake::Reply::text(404, "%PDF-1.7 looks like a PDF", "application/pdf"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().status, 404);
  EXPECT_NE(read.error().code, "producer_error");
  auto refused =
      fetch(fake::Reply::json(402, R"({"error":"insufficient_balance","message":"Saldo insuficiente."})"));
  EXPECT_EQ(refused.error().code, "insufficient_balance");
  EXPECT_EQ(refused.error().status, 402);
}

TEST_F(ReportPdfReply, ReportIdentifierForms) {
  const std::string id = kReport.to_string();
  std::string upper = id;
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string bare;
  for (char c : id)
    if (c != '-') bare.push_back(c);
  const std::pair<std::string, bool> cases[] = {
      {id, true},
      {upper, true},
      {"{" + id + "}", true},
      {"urn:uuid:" + id, true},
      {"  " + id + "\t", true},
      {bare, true},
      {"URN:UUID:" + id, false},
      {id + "x", false},
      {"", false},
      {"relatório", false},
  };
  // Surrounding blanks, braces and missing hyphens are tolerated, and letter case is free in the
  // digits but not in the "urn:uuid:" prefix.
  for (const auto& [header, accepted] : cases) {
    auto read = fetch(pdf("%PDF-1.7", {{"x-quillora-report-id", header}}));
    EXPECT_EQ(read.ok(), accepted) << header;
    if (read.ok()) {
      EXPECT_EQ(read->report_id, kReport) << header;
    }
  }
  // The page's rule for an id: version 1 to 8 with the RFC 4122 variant, or the nil or the max
  // UUID. An id it would refuse is no usable id.
  const std::pair<std::string, bool> layouts[] = {
      {"6f1c2b3a-4d5e-1f60-8a7b-9c0d1e2f3a4b", true},  {"6f1c2b3a-4d5e-8f60-bA7b-9c0d1e2f3a4b", true},
      {"00000000-0000-0000-0000-000000000000", true},  {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true},
      {"6f1c2b3a-4d5e-0f60-8a7b-9c0d1e2f3a4b", false}, {"6f1c2b3a-4d5e-9f60-8a7b-9c0d1e2f3a4b", false},
      {"6f1c2b3a-4d5e-4f60-7a7b-9c0d1e2f3a4b", false}, {"6f1c2b3a-4d5e-4f60-ca7b-9c0d1e2f3a4b", false},
      {"6f1c2b3a4d5e0f608a7b9c0d1e2f3a4b", false},     {"00000000-0000-0000-0000-000000000001", false},
  };
  // The rows move one digit at a time: version digits 1 and 8 pass while 0 and 9 fail, and variant
  // digit A passes while 7 and c fail. The row without hyphens fails for its version 0, since a
  // bare id was accepted above.
  for (const auto& [header, accepted] : layouts) {
    auto read = fetch(pdf("%PDF-1.7", {{"x-quillora-report-id", header}}));
    EXPECT_EQ(read.ok(), accepted) << header;
    if (read.ok()) {
      EXPECT_EQ(read->report_id, *Uuid::parse(header)) << header;
    } else {
      EXPECT_EQ(read.error().code, "producer_error") << header;
    }
  }
  auto missing = fetch(pdf("%PDF-1.7", {}));
  EXPECT_EQ(missing.error().code, "producer_error");
  // A known identifier wins over whatever the header says, or its absence.
  const Uuid other = Uuid::random_v4();
  EXPECT_EQ(fetch(pdf("%PDF-1.7"), other)->report_id, other);
  EXPECT_EQ(fetch(pdf("%PDF-1.7", {}), other)->report_id, other);
}

TEST_F(ReportPdfReply, ATransportFailureAfterTheStatus) {
  fake::Reply stalled = pdf("%PDF-" + std::string(1000, 'p'));
  // Status, headers and 100 of the 1005 body bytes arrive before the stall, so the send succeeds
  // and the failure appears while the body is read. The stall has to outlast the fixture's
  // timeouts.
  stalled.stall_after_body_bytes = 100;
  stalled.stall_for = std::chrono::milliseconds(3000);
  auto reopened = fetch(stalled);
  ASSERT_FALSE(reopened.ok());
  EXPECT_EQ(reopened.error().code, "network_error");
  // Generating: the report is issued and charged; the answer must not invite a second try.
  auto generated = fetch(stalled, std::nullopt, BodyFailure::unavailable);
  ASSERT_FALSE(generated.ok());
  EXPECT_EQ(generated.error().code, "producer_error");
}

TEST_F(ReportPdfReply, AmountsFromTheirHeaders) {
  auto read = fetch(pdf("%PDF-1.7", {{"x-quillora-report-id", kReport.to_string()},
                                     {"x-quillora-charged-cents", "1500"},
                                     {"x-quillora-balance-cents", " -20 "}}));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->charged_cents, 1500);
  EXPECT_EQ(read->balance_cents, -20);
  auto none = fetch(pdf("%PDF-1.7"));
  // An absent header gives an empty optional, which callers can tell apart from an amount of zero.
  EXPECT_FALSE(none->charged_cents);
  EXPECT_FALSE(none->balance_cents);
  // Up to what the page reads exactly; beyond it an amount is unusable, and the PDF is kept.
  const std::pair<std::string, std::optional<std::int64_t>> bounds[] = {
      {"9007199254740991", 9007199254740991}, {"-9007199254740991", -9007199254740991},
      {"9007199254740992", std::nullopt},     {"-9007199254740993", std::nullopt},
      {"9223372036854775807", std::nullopt},
  };
  // The limit here is 2^53 - 1 in both directions. It is narrower than that of header_i64, which
  // accepts 9223372036854775807 in the test below.
  for (const auto& [value, expected] : bounds) {
    auto read = fetch(pdf("%PDF-1.7", {{"x-quillora-report-id", kReport.to_string()},
                                       {"x-quillora-charged-cents", value},
                                       {"x-quillora-balance-cents", value}}));
    ASSERT_TRUE(read.ok()) << value;
    EXPECT_EQ(read->charged_cents, expected) << value;
    EXPECT_EQ(read->balance_cents, expected) << value;
  }
}

TEST(HeaderI64, Values) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"150", 150},
      {" -20 ", -20},
      {"+7", 7},
      {"007", 7},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"1 000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"\xC2\xB9", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    http::Response reply;
    // The second header of the same name proves two things: the first one is used, and an unusable
    // first value gives nothing instead of falling back to 99.
    reply.headers = {{"x-quillora-charged-cents", value}, {"x-quillora-charged-cents", "99"}};
    EXPECT_EQ(header_i64(reply, "x-quillora-charged-cents"), expected) << "[" << value << "]";
  }
  EXPECT_FALSE(header_i64(http::Response{}, "x-quillora-charged-cents"));
}

}  // namespace
}  // namespace quillora::testing
