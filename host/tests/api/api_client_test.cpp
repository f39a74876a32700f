// The single request and the decoding of replies, against the service double on loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/json_request.hpp"
#include "support/service_fixture.hpp"

namespace quillora {
namespace {

using fake::Reply;
using http::Method;
using testing::ServiceTest;

TEST_F(ServiceTest, SendsTheExactRequest) {
  server_->on("PUT", "/me/patients/abc", [](const fake::Request&) { return Reply::json(200, "{}"); });
  // The JSON object keeps its keys sorted, so members written here as z, a, m leave as a, m, z.
  // The null member is sent, not dropped, and é travels as plain UTF-8 and not as an escape.
  const nlohmann::json body = {{"z", 1}, {"a", nullptr}, {"m", "é"}};
  auto reply = api_->send(Method::Put, "/me/patients/abc", "tok-1", &body);
  ASSERT_TRUE(reply.ok());
  const auto requests = server_->requests();
  // This must stop the test on a mismatch, because requests[0] would be out of range on an empty
  // log.
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.path, "/me/patients/abc");
  EXPECT_EQ(*r.header("authorization"), "Bearer tok-1");
  EXPECT_EQ(*r.header("content-type"), "application/json");
  EXPECT_EQ(*r.header("user-agent"), "QuilloraDesktop/0.1.0");
  // header() gives a null pointer for an absent header, so the dereferences above hold only while
  // those headers are sent.
  EXPECT_EQ(r.header("expect"), nullptr);
  EXPECT_EQ(r.body, R"({"a":null,"m":"é","z":1})");
}

TEST_F(ServiceTest, BarePostSendsNoBodyType) {
  server_->on("POST", "/me/clinics", [](const fake::Request&) { return Reply::json(200, "{}"); });
  // The path has no leading slash here and has one in the test above; both forms must reach a
  // route registered with the slash.
  ASSERT_TRUE(api_->send(Method::Post, "me/clinics", "t", nullptr).ok());
  const auto r = server_->requests().at(0);
  EXPECT_EQ(r.header("content-type"), nullptr);
  EXPECT_EQ(r.body, "");
}

TEST_F(ServiceTest, QueryStaysPartOfThePath) {
  // The route is registered without the query: the double matches on the path alone and records
  // what follows the question mark separately.
  server_->on("GET", "/reports/r1/revision", [](const fake::Request&) { return Reply::json(200, "{}"); });
  ASSERT_TRUE(api_->send(Method::Get, "reports/r1/revision?include_clinic=true", "t", nullptr).ok());
  EXPECT_EQ(server_->requests().at(0).query, "include_clinic=true");
}

TEST_F(ServiceTest, DecodesRepliesStrictly) {
  struct Case {
    int status;
    std::string body;
    std::string outcome;  // the JSON value, or the error code
  };
  // White space around a value is accepted, but text or a second value after it is not. At status
  // 200 the body "null" is a valid value while an empty body is an error.
  const Case cases[] = {
      {200, "null", "null"},
      {200, " {\"b\":1,\"a\":[true]} \n", R"({"a":[true],"b":1})"},
      {201, "[]", "[]"},
      {200, "", "invalid_server_response"},
      {200, "{} x", "invalid_server_response"},
      {200, "{\"a\":1}{\"a\":2}", "invalid_server_response"},
      {500, "{}", "server_error"},
      {302, "", "server_error"},  // redirects are not followed
      {404, R"({"error":"not_found","message":"Nada aqui."})", "not_found"},
  };
  for (const auto& c : cases) {
    // The handler refers to c, which lives for one pass of the loop, so the route has to be
    // registered again for each case before it is called.
    server_->on("GET", "/x", [&](const fake::Request&) { return Reply::json(c.status, c.body); });
    auto reply = api_->send(Method::Get, "x", "t", nullptr);
    // send() succeeds for any status that arrives; 500, 302 and 404 turn into errors only in
    // decode_json().
    ASSERT_TRUE(reply.ok()) << c.body;
    EXPECT_EQ(reply->status, c.status);
    auto decoded = api_->decode_json(*reply);
    EXPECT_EQ(decoded ? json::write(*decoded) : decoded.error().code, c.outcome) << c.body;
    if (!decoded && c.status >= 300) {
      EXPECT_EQ(decoded.error().status, c.status);
    }
  }
}

TEST_F(ServiceTest, TransportFailuresAreNetworkErrors) {
  server_->on("GET", "/drop", [](const fake::Request&) {
    Reply r;
    r.drop_connection = true;
    return r;
  });
  server_->on("GET", "/silent", [](const fake::Request&) {
    Reply r = Reply::json(200, "{}");
    r.delay = std::chrono::milliseconds(3000);  // past the 1 s read time-out
    return r;
  });
  for (const char* path : {"drop", "silent"}) {
    auto reply = api_->send(Method::Get, path, "t", nullptr);
    ASSERT_FALSE(reply.ok()) << path;
    EXPECT_EQ(reply.error(), errors::network()) << path;
  }
  // Nothing listens on the port once the server is gone.
  const std::string url = server_->base_url();
  // The address was copied out first, since the server cannot be asked for it once destroyed.
  server_.reset();
  auto gone = ApiClient::create(url, store_, testing::fast_settings());
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(gone.value()->send(Method::Get, "me", "t", nullptr).error().code, "network_error");
}

TEST_F(ServiceTest, StallInsideTheBodyFailsTheRead) {
  server_->on("GET", "/half", [](const fake::Request&) {
    // The full body would be 1002 bytes of valid JSON, so the failure comes from the stall after
    // 10 bytes and not from the content.
    Reply r = Reply::json(200, std::string(1000, ' ') + "{}");
    r.stall_after_body_bytes = 10;
    return r;
  });
  const auto started = std::chrono::steady_clock::now();
  auto reply = api_->send(Method::Get, "half", "t", nullptr);
  ASSERT_TRUE(reply.ok()) << "the status and headers had arrived";
  EXPECT_EQ(reply->body_state, http::BodyState::failed);
  // Four seconds leaves slack above the 1 s read time-out for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4))
      << "the read limit holds without curl's averaging delay";
  EXPECT_EQ(api_->decode_json(*reply).error().code, "invalid_server_response");
}

TEST_F(ServiceTest, TokenWithLineBreakNeverReachesAHeader) {
  server_->on("GET", "/me", [](const fake::Request&) { return Reply::json(200, "{}"); });
  for (const char* token : {"abc\r\nX-Injected: 1", "abc\n", "abc\r"}) {
    EXPECT_EQ(api_->send(Method::Get, "me", token, nullptr).error(), errors::network());
  }
  // The route would have answered 200, so an empty log shows that each token was refused before
  // anything was sent.
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(ServiceTest, BodyLimitStopsReading) {
  server_->on("GET", "/big", [](const fake::Request&) { return Reply::text(200, std::string(5000, 'x')); });
  SendOptions limit;
  limit.body_limit = 4096;
  auto reply = api_->send(Method::Get, "big", "t", nullptr, limit);
  // Reaching the limit is not an error of send(): a caller has to look at body_state before using
  // the body.
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body_state, http::BodyState::too_large);
  EXPECT_LE(reply->body.size(), 4096u);
  // The limit is inclusive: 5000 bytes under a limit of 5000 are complete, while the same body
  // under 4096 is too large.
  limit.body_limit = 5000;
  EXPECT_EQ(api_->send(Method::Get, "big", "t", nullptr, limit)->body_state, http::BodyState::complete);
}

TEST_F(ServiceTest, SequentialRequestsReuseOneConnection) {
  server_->on("GET", "/me", [](const fake::Request&) { return Reply::json(200, "{}"); });
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(api_->send(Method::Get, "me", "t", nullptr).ok());
  // This counts accepted connections and not requests, so a client that connected anew for each
  // send would give 10.
  EXPECT_EQ(server_->connections_accepted(), 1u);
}

TEST_F(ServiceTest, StoreFailureEscapingIsNotResponding) {
  // The store throws here instead of returning an error; load_refresh_token() has to catch that
  // and hand back an error value.
  store_->throw_on_load = true;
  EXPECT_EQ(api_->load_refresh_token().error(), store_errors::not_responding());
}

// fields() pairs each JSON name with a pointer to its member, which lets the record be written
// without code of its own.
struct BodyRecord {
  std::string name;
  std::optional<std::string> cpf;
  static constexpr std::string_view record_name = "BodyRecord";
  static constexpr auto fields() {
    return std::make_tuple(json::field("name", &BodyRecord::name), json::field("cpf", &BodyRecord::cpf));
  }
};

TEST_F(ServiceTest, JsonRequestWritesAbsentOptionalsAsNull) {
  // send_json_request() is given no token, so a session has to exist before the call.
  sign_in();
  server_->on("POST", "/me/patients", [](const fake::Request&) { return Reply::json(200, R"({"id":"p"})"); });
  auto result = send_json_request(*api_, Method::Post, "me/patients", BodyRecord{"Ana", std::nullopt});
  ASSERT_TRUE(result.ok());
  // Keys are sorted on writing, so cpf comes first although fields() lists name first.
  EXPECT_EQ(server_->requests().at(0).body, R"({"cpf":null,"name":"Ana"})");
}

class TlsServiceTest : public ServiceTest {
 protected:
  // Skipping the base set-up leaves the connection to the test, which must call connect() with its
  // own server options before it touches server_ or api_.
  void SetUp() override {}
};

TEST_F(TlsServiceTest, VerifiesTheServiceCertificate) {
  fake::Server::Options tls;
  tls.tls = true;
  connect(testing::fast_settings(), tls);
  server_->on("GET", "/me", [](const fake::Request&) { return Reply::json(200, R"({"ok":true})"); });
  auto reply = api_->send(Method::Get, "me", "t", nullptr);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body, R"({"ok":true})");

  // The same service without its CA trusted: refused, as any unknown certificate.
  fake::Server stranger(tls);
  // The second server only supplies a CA certificate and receives no request. Creating the client
  // still succeeds; the refusal appears when send() connects.
  http::Settings untrusted = testing::fast_settings();
  untrusted.extra_ca_pem = stranger.ca_pem();
  auto other = ApiClient::create(server_->base_url(), store_, untrusted);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other.value()->send(Method::Get, "me", "t", nullptr).error().code, "network_error");
}

}  // namespace
}  // namespace quillora
