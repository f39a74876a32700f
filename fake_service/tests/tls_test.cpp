// TLS with the server's own throwaway CA.
#include <gtest/gtest.h>

#include "curl_client.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake {
namespace {

using testing::CurlClient;
using testing::fetch;

// Starts servers with TLS on and fetches from them through curl, handing it the PEM from ca_pem()
// as the CA to check against. The first test tries one server's page with different CAs, the
// second sends several posts through a single client and then reads the server's own counters, and
// the last starts a server without TLS, which has an empty CA and an http base URL.
TEST(FakeServerTls, OnlyTheServersOwnCaIsTrusted) {
  Server server(Server::Options{.tls = true});
  Server other(Server::Options{.tls = true});
  server.on("GET", "/hello", [](const Request&) { return Reply::text(200, "olá"); });
  ASSERT_EQ(server.base_url(), "https://localhost:" + std::to_string(server.port()) + "/");
  ASSERT_TRUE(server.ca_pem().starts_with("-----BEGIN CERTIFICATE-----"));
  // If both servers shared a CA, the "another server's CA" row below would connect instead of
  // being refused.
  ASSERT_NE(server.ca_pem(), other.ca_pem());

  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> ca;
    CURLcode expected;
  };
  const std::string port = std::to_string(server.port());
  // curl checks the host as well as the issuer, so the first two rows need a certificate that
  // covers both localhost and 127.0.0.1.
  const std::vector<Case> cases = {
      {"by name", server.base_url() + "hello", server.ca_pem(), CURLE_OK},
      {"by address", "https://127.0.0.1:" + port + "/hello", server.ca_pem(), CURLE_OK},
      {"system CAs only", server.base_url() + "hello", std::nullopt, CURLE_PEER_FAILED_VERIFICATION},
      {"another server's CA", server.base_url() + "hello", other.ca_pem(), CURLE_PEER_FAILED_VERIFICATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = fetch({.url = c.url, .ca_pem = c.ca});
    EXPECT_EQ(result.code, c.expected) << curl_easy_strerror(result.code);
    // A refused handshake brings no reply, so only the accepted rows have a body to compare.
    if (c.expected == CURLE_OK) {
      EXPECT_EQ(result.body, "olá");
    }
  }
}

TEST(FakeServerTls, KeepsConnectionsAliveAndRecordsRequests) {
  Server server(Server::Options{.tls = true});
  server.on("POST", "/echo", [](const Request& r) { return Reply::json(200, r.body); });
  // The client outlives the loop so that its connection can be reused; one client per pass would
  // break the count of one connection below.
  CurlClient client;
  for (int i = 0; i < 3; ++i) {
    const std::string body = R"({"n":)" + std::to_string(i) + "}";
    const auto result =
        client.perform({.url = server.base_url() + "echo", .body = body, .ca_pem = server.ca_pem()});
    ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
    EXPECT_EQ(result.body, body);
  }
  EXPECT_EQ(server.connections_accepted(), 1u);
  EXPECT_EQ(server.count("POST", "/echo"), 3u);
}

TEST(FakeServerTls, PlainServersHaveNoCa) {
  Server server;
  EXPECT_TRUE(server.ca_pem().empty());
  EXPECT_EQ(server.base_url(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
}

}  // namespace
}  // namespace quillora::fake
