// get_report_schema against the service double: which document is answered for each reply,
// the request it sends, and the reply's form.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/app_state.hpp"
#include "json/write.hpp"
#include "schema/schema_commands.hpp"
#include "schema/schema_fetch.hpp"
#include "schema_documents.hpp"
#include "support/dispatch.hpp"
#include "support/service_fixture.hpp"

namespace quillora::schema {
namespace {

using fake::Reply;
using namespace schema::testing;
using quillora::testing::ServiceTest;

// Gives `arrays` opening brackets and as many closing ones, so nested(2) is "[[]]" and the depth
// equals the argument. As a member of the schema's object it lies one level deeper.
std::string nested(std::size_t arrays) { return std::string(arrays, '[') + std::string(arrays, ']'); }

// The compiled-in document with a newer version, as the service would publish it.
std::string newer_text() {
  std::string text(report_schema_json());
  // The literal must match the compiled-in text to the byte, spacing included: if the embedded
  // version changes, find() gives npos and replace() throws std::out_of_range. Both versions have
  // twelve characters, so the text keeps its length, and the body-limit test counts on that.
  const std::string from = "\"schema_version\": \"2026-09-03.7\"";
  text.replace(text.find(from), from.size(), "\"schema_version\": \"2026-09-04.1\"");
  return text;
}

std::string with_extra(const std::string& member) {
  std::string text = newer_text();
  // Index 1 is just after the opening brace, so the new member comes before the document's own
  // ones, and a key repeated here is the earlier of the two.
  text.insert(1, member + ",");
  return text;
}

// Reads as a schema and passes the host's rules, but the front end takes no enumeration in
// object form.
std::string refused_by_front_end() {
  json doc = json::parse(newer_text());
  // The nested braces build the object {"date":null}, not an array.
  doc["fields"][0]["input"] = {{"date", nullptr}};
  return doc.dump();
}

class ReportSchemaTest : public ServiceTest {
 protected:
  void serve(Reply reply) {
    // The handler keeps its own copy of the reply, and a later serve() takes the place of this
    // one, which lets a test change the answer between fetches.
    server_->on("GET", "/report-schema", [reply](const fake::Request&) { return reply; });
  }
  ReportSchemaReply fetch() {
    auto reply = fetch_report_schema(*api_);
    // A failed fetch is recorded without stopping the test, which goes on with a default reply.
    EXPECT_TRUE(reply.ok()) << (reply ? "" : reply.error().message);
    return reply ? std::move(reply).value() : ReportSchemaReply{};
  }
};

TEST_F(ReportSchemaTest, AnswersTheFetchedDocumentOnlyWhenItIsSoundAndComplete) {
  const std::string compiled(report_schema_json());
  std::string older = compiled;
  // Twelve is the length of the version, so the replacement changes just its last number, from 7
  // to 6.
  older.replace(older.find("2026-09-03.7"), 12, "2026-09-03.6");
  struct Case {
    std::string name;
    int status;
    std::string body;
    SchemaSource source;
  };
  // The refused statuses carry a document that would be taken with 200, so the status alone
  // decides them. Nesting counts the outer object: nested(126) makes 127 levels and is taken,
  // nested(127) makes 128 and is not.
  const Case cases[] = {
      {"the compiled-in document", 200, compiled, SchemaSource::network},
      {"a newer document", 200, newer_text(), SchemaSource::network},
      {"another success status", 203, newer_text(), SchemaSource::network},
      {"white space after the document", 200, newer_text() + " \r\n\t", SchemaSource::network},
      {"not modified", 304, newer_text(), SchemaSource::bundle},
      {"unauthorized", 401, newer_text(), SchemaSource::bundle},
      {"not found", 404, newer_text(), SchemaSource::bundle},
      {"a server error", 500, newer_text(), SchemaSource::bundle},
      {"an HTML page", 200, "<!doctype html><html></html>", SchemaSource::bundle},
      {"an empty body", 200, "", SchemaSource::bundle},
      {"bytes after the document", 200, newer_text() + "x", SchemaSource::bundle},
      {"a second document after the first", 200, newer_text() + "{}", SchemaSource::bundle},
      {"a byte-order mark", 200, "\xef\xbb\xbf" + newer_text(), SchemaSource::bundle},
      {"an older document", 200, older, SchemaSource::bundle},
      {"127 levels of nesting", 200, with_extra("\"deep\": " + nested(126)), SchemaSource::network},
      {"128 levels of nesting", 200, with_extra("\"deep\": " + nested(127)), SchemaSource::bundle},
      {"a document the front end would refuse", 200, refused_by_front_end(), SchemaSource::bundle},
  };
  for (const auto& c : cases) {
    serve(Reply::json(c.status, c.body));
    const auto reply = fetch();
    EXPECT_EQ(reply.source, c.source) << c.name;
    // The version shows which document was answered. The compiled-in text fetched from the service
    // has the same version as the bundle, so in that case the source alone tells the two apart.
    const bool newer = c.source == SchemaSource::network && c.body != compiled;
    EXPECT_EQ(reply.schema.value("schema_version", ""), newer ? "2026-09-04.1" : "2026-09-03.7") << c.name;
  }
}

TEST_F(ReportSchemaTest, ReadsTheBodyUpToEightMebibytes) {
  // A slow machine must not turn the long transfer into a stall.
  auto settings = quillora::testing::fast_settings();
  settings.read_timeout = std::chrono::milliseconds(10'000);
  connect(settings);
  // newer_text() is as long as the compiled-in text, so this padding brings the body to exactly
  // 8,388,608 bytes. White space after a document is allowed, which leaves the size as the one
  // reason to refuse the longer body.
  const std::string padding(kSchemaBodyLimit - report_schema_json().size(), ' ');
  ASSERT_EQ(kSchemaBodyLimit, 8u * 1024 * 1024);
  serve(Reply::json(200, newer_text() + padding));
  EXPECT_EQ(fetch().source, SchemaSource::network) << "a body of exactly the limit";
  serve(Reply::json(200, newer_text() + padding + " "));
  EXPECT_EQ(fetch().source, SchemaSource::bundle) << "one byte more";
}

TEST_F(ReportSchemaTest, KeepsUnreadKeysAndTheLastOfARepeatedKey) {
  // schema_version now stands twice, first as "9" and then as the document's own. Were the first
  // to win, 9 would compare as older than 2026 and the bundle would be answered.
  std::string text = with_extra("\"extra\": {\"b\": 1, \"a\": [true]}, \"schema_version\": \"9\"");
  serve(Reply::json(200, text));
  const auto reply = fetch();
  ASSERT_EQ(reply.source, SchemaSource::network);
  EXPECT_EQ(reply.schema["extra"], json::parse(R"({"a":[true],"b":1})"));
  EXPECT_EQ(reply.schema["schema_version"], "2026-09-04.1") << "the later member wins";
  // This count and the label below come from the compiled-in schema and must change with it.
  EXPECT_EQ(reply.schema["pathology_catalog"]["templates"].size(), 94u);
  EXPECT_EQ(reply.schema["fields"][0]["compact_label"], "Data exame");
  const std::string written = reply_json_text(reply);
  // The first and the last place are the same, so the key is written once although the fetched
  // text had it twice.
  EXPECT_EQ(written.find("\"schema_version\""), written.rfind("\"schema_version\""));
}

TEST_F(ReportSchemaTest, FailedExchangesAnswerTheCompiledInDocument) {
  const auto expect_bundle = [this](const std::string& name, Reply reply) {
    serve(std::move(reply));
    EXPECT_EQ(fetch().source, SchemaSource::bundle) << name;
  };
  Reply dropped;
  dropped.drop_connection = true;
  expect_bundle("a dropped connection", dropped);
  Reply silent = Reply::json(200, newer_text());
  silent.delay = std::chrono::milliseconds(3000);  // past the client's 1 s read time-out
  expect_bundle("no answer", silent);
  Reply stalled = Reply::json(200, newer_text());
  // The headers arrive and then nothing for 3 s, so the read time-out has to cover the wait for
  // the body too.
  stalled.stall_after_headers = true;
  stalled.stall_for = std::chrono::milliseconds(3000);
  expect_bundle("a stall after the headers", stalled);
  Reply cut = Reply::json(200, newer_text());
  // The pause of 100 ms is well within the 1 s read time-out, so this fetch fails for the missing
  // bytes and not for the silence.
  cut.stall_after_body_bytes = 1000;
  cut.stall_for = std::chrono::milliseconds(100);
  expect_bundle("a body cut short", cut);
  // Stopping the service comes last, since no reply can be served afterwards.
  server_->stop();
  EXPECT_EQ(fetch().source, SchemaSource::bundle) << "no service";
}

TEST_F(ReportSchemaTest, SendsOnePlainGetWithoutTokenEvenWhenSignedIn) {
  sign_in("access-1");
  // A success, a status that leads to a token refresh in signed-in requests, and a server error:
  // each must cost exactly one request.
  for (int status : {200, 401, 500}) {
    server_->clear_requests();
    serve(Reply::json(status, newer_text()));
    fetch();
    const auto requests = server_->requests();
    // The lines below read requests[0], so a wrong count has to end the test here.
    ASSERT_EQ(requests.size(), 1u) << status << ": never retried, never refreshed";
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/report-schema");
    EXPECT_EQ(requests[0].header("authorization"), nullptr);
    EXPECT_EQ(*requests[0].header("user-agent"), "QuilloraDesktop/0.1.0");
    EXPECT_EQ(requests[0].body, "");
  }
  EXPECT_EQ(store_->token(), "refresh-1") << "a 401 leaves the stored sign-in alone";
  EXPECT_EQ(api_->access_token()->value, "access-1");
}

TEST_F(ReportSchemaTest, ItsOwnTimeOutReplacesTheClientsGeneralOne) {
  auto settings = quillora::testing::fast_settings();
  // The answer comes after 900 ms, past the general limit of 300 ms but within the read time-out
  // of 5000 ms. The fetch can succeed only if the general limit is not applied to it.
  settings.total_timeout = std::chrono::milliseconds(300);
  settings.read_timeout = std::chrono::milliseconds(5000);
  connect(settings);
  Reply slow = Reply::json(200, newer_text());
  slow.delay = std::chrono::milliseconds(900);
  serve(slow);
  EXPECT_EQ(fetch().source, SchemaSource::network);
}

TEST_F(ReportSchemaTest, GivesUpTenSecondsAfterTheRequestStarted) {
  // Only the request's own limit can end this exchange: the client's other time-outs and the
  // stall both last far longer (the test would hit its own time-out first).
  auto settings = quillora::testing::fast_settings();
  settings.read_timeout = std::chrono::milliseconds(300'000);
  settings.total_timeout = std::chrono::milliseconds(300'000);
  connect(settings);
  // Checked first because the test waits for this limit, and so takes about ten seconds.
  ASSERT_EQ(api_->schema_timeout(), std::chrono::milliseconds(10'000));
  Reply stalled = Reply::json(200, newer_text());
  // The first 4096 bytes get through, so the limit has to end an exchange that is already in the
  // middle of its body.
  stalled.stall_after_body_bytes = 4096;
  stalled.stall_for = std::chrono::milliseconds(300'000);
  serve(stalled);
  EXPECT_EQ(fetch().source, SchemaSource::bundle);
}

TEST_F(ReportSchemaTest, OnlyACompiledInTextThatIsNotJsonIsAnError) {
  serve(Reply::json(200, newer_text()));
  // An empty text, an unclosed object, text after the document, and 128 levels of nesting, one
  // more than is taken.
  const std::string bundles[] = {"", "{", "{} x", nested(128)};
  for (const auto& bundle : bundles) {
    const auto reply = fetch_report_schema(*api_, bundle);
    ASSERT_FALSE(reply.ok()) << bundle;
    EXPECT_EQ(reply.error().to_json(),
              json::parse(R"({"code":"invalid_bundle","message":"O catálogo embarcado está inválido."})"));
  }
  // The compiled-in text is parsed before a request goes out, so a broken one costs no exchange.
  EXPECT_EQ(server_->count("GET", "/report-schema"), 0u) << "nothing is fetched";
  // A compiled-in text that parses but is no schema refuses every fetched document.
  const auto reply = fetch_report_schema(*api_, R"({"schema_version":"1"})");
  // By version alone the fetched document would win, 2026 against 1. It is refused because the
  // compiled-in text gives no schema to hold it against, and that text is then answered as it
  // stands.
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->source, SchemaSource::bundle);
  EXPECT_EQ(reply_json_text(*reply), R"({"schema":{"schema_version":"1"},"source":"bundle"})");
}

TEST_F(ReportSchemaTest, TheCommandAnswersThroughTheDispatcher) {
  // Declared before the pool and the dispatcher, so it is destroyed after them and the client
  // handed to the commands outlives both.
  auto state = AppState::create(server_->base_url(), store_, quillora::testing::fast_settings());
  ASSERT_TRUE(state.ok());
  TaskPool pool(4);
  Dispatcher dispatcher(pool);
  register_schema_commands(dispatcher, {*(*state)->api});

  serve(Reply::json(500, "{}"));
  const auto bundle = quillora::testing::call(dispatcher, "get_report_schema", R"({"ignored":1})");
  ASSERT_TRUE(bundle.handled);
  ASSERT_TRUE(bundle.ok) << bundle.json;
  // Every object comes out with its keys in ascending order, "schema" before "source".
  EXPECT_EQ(bundle.json.rfind("{\"schema\":{\"categories\":[", 0), 0u);
  // Position where the closing part starts. What comes before it must be the compiled-in schema
  // exactly as the JSON writer gives it.
  const std::size_t source = bundle.json.size() - std::string(",\"source\":\"bundle\"}").size();
  EXPECT_EQ(bundle.json.substr(source), ",\"source\":\"bundle\"}");
  EXPECT_EQ(bundle.json.substr(0, source), "{\"schema\":" + quillora::json::write(compiled_schema()));
  std::vector<std::string> keys;
  // ordered_json keeps the members as they stand in the text. The plain json type sorts its keys
  // and would hide a wrong order.
  const auto in_text_order = nlohmann::ordered_json::parse(bundle.json);
  for (const auto& [key, value] : in_text_order["schema"].items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"categories", "default_references", "exam_technical", "fields",
                                            "groups", "pathology_catalog", "reference_settings", "reports",
                                            "schema_version"}));
  // A whole number held as a decimal keeps its fraction: 10.0, not 10.
  EXPECT_NE(bundle.json.find("\"display_scale\":10.0"), std::string::npos);

  serve(Reply::json(200, newer_text()));
  const auto network = quillora::testing::call(dispatcher, "get_report_schema");
  ASSERT_TRUE(network.ok);
  // schema_version is the last key of the schema, so one search ties the new version to its
  // source.
  EXPECT_NE(network.json.find("\"schema_version\":\"2026-09-04.1\"},\"source\":\"network\"}"),
            std::string::npos);

  // Overlapping calls each send their own request.
  server_->clear_requests();
  std::thread other([&] { quillora::testing::call(dispatcher, "get_report_schema"); });
  quillora::testing::call(dispatcher, "get_report_schema");
  // Both calls must be over before the requests are counted. A fetch shared between them would
  // show as 1.
  other.join();
  EXPECT_EQ(server_->count("GET", "/report-schema"), 2u);
}

}  // namespace
}  // namespace quillora::schema
