// Scripted replies, routing, the request record and connection reuse over plain HTTP.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "curl_client.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake {
namespace {

using testing::CurlClient;
using testing::fetch;

// Drives the server with real HTTP requests through curl and compares both ends: what the client
// received and what the server recorded. Handlers are registered per method and path, and most
// tests then read the request record or the count of accepted connections to see what happened
// behind the reply. The choice of client matters: fetch() opens a new connection for each call,
// while a CurlClient keeps its connection between calls. Tests about reuse or leftover bytes
// therefore need one CurlClient for several requests.
TEST(FakeServerHttp, RecordsEveryRequestAsReceived) {
  Server server;
  server.on("POST", "/reports/draft", [](const Request&) { return Reply::json(201, R"({"id":"r1"})"); });

  const auto result = fetch({.method = "POST",
                             .url = server.base_url() + "reports/draft?uf=SP&q=a%20b",
                             .headers = {"X-Trace-Id: abc-1", "Content-Type: application/json"},
                             .body = R"({"exam":"abdome"})"});
  ASSERT_EQ(result.code, CURLE_OK);
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.body, R"({"id":"r1"})");
  ASSERT_NE(result.header("content-type"), nullptr);
  EXPECT_EQ(*result.header("content-type"), "application/json");

  // No handler is registered for this path, yet the request must still appear in the record.
  fetch({.url = server.base_url() + "elsewhere"});
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 2u);
  const Request& first = recorded[0];
  EXPECT_EQ(first.method, "POST");
  // The target stays as sent, with %20 undecoded. Path and query are the pieces before and after
  // the '?', which belongs to neither.
  EXPECT_EQ(first.target, "/reports/draft?uf=SP&q=a%20b");
  EXPECT_EQ(first.path, "/reports/draft");
  EXPECT_EQ(first.query, "uf=SP&q=a%20b");
  ASSERT_NE(first.header("x-trace-id"), nullptr);
  EXPECT_EQ(*first.header("x-trace-id"), "abc-1");
  EXPECT_EQ(first.header("X-Trace-Id"), nullptr) << "names are stored lower-case";
  EXPECT_EQ(first.body, R"({"exam":"abdome"})");
  EXPECT_TRUE(first.parts.empty());
  EXPECT_EQ(recorded[1].path, "/elsewhere");
  EXPECT_EQ(recorded[1].query, "");

  // Counting goes by method and by path without the query, so the same path under GET gives 0.
  EXPECT_EQ(server.count("POST", "/reports/draft"), 1u);
  EXPECT_EQ(server.count("GET", "/reports/draft"), 0u);
  server.clear_requests();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(server.count("POST", "/reports/draft"), 0u);
}

TEST(FakeServerHttp, RoutesExactThenLongestPrefixThenFallback) {
  Server server;
  // The returned handler owns its copy of the word, so it stays valid after this call has ended.
  const auto says = [](std::string word) {
    return [word](const Request&) { return Reply::text(200, word); };
  };
  server.on("GET", "/a", says("first"));
  // Registering the same method and path again replaces the earlier handler; the prefix routes
  // below follow the same rule.
  server.on("GET", "/a", says("replaced"));
  server.on_prefix("GET", "/reports/", says("prefix"));
  server.on_prefix("GET", "/reports/special/", says("longer prefix"));
  server.on_prefix("GET", "/reports/special/", says("longer prefix, replaced"));
  server.on("GET", "/reports/x", says("exact"));

  struct Case {
    std::string method, target;
    long status;
    std::string body;
  };
  const std::string not_found = R"({"error":"not_found","message":"Rota desconhecida."})";
  // Targets have no leading slash because base_url() ends with one. An exact route covers only its
  // own path, so reports/x/y falls to the prefix "/reports/". Plain reports lacks the final slash
  // and matches nothing, and DELETE on a misses because the method is part of the match.
  const std::vector<Case> cases = {
      {"GET", "a", 200, "replaced"},         {"GET", "a?x=1", 200, "replaced"},
      {"GET", "reports/123", 200, "prefix"}, {"GET", "reports/special/9", 200, "longer prefix, replaced"},
      {"GET", "reports/x", 200, "exact"},    {"GET", "reports/x/y", 200, "prefix"},
      {"GET", "reports", 404, not_found},    {"DELETE", "a", 404, not_found},
      {"GET", "nowhere", 404, not_found},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const auto result = fetch({.method = c.method, .url = server.base_url() + c.target});
    ASSERT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
  }

  // Set while the server is running, it applies to the requests that follow and replaces the
  // default 404 reply.
  server.fallback([](const Request&) { return Reply::text(418, "teapot"); });
  const auto result = fetch({.url = server.base_url() + "nowhere"});
  EXPECT_EQ(result.status, 418);
  EXPECT_EQ(result.body, "teapot");
}

TEST(FakeServerHttp, SendsTheHandlersHeadersAndOnlyAddsContentLength) {
  Server server;
  server.on("GET", "/csv", [](const Request&) {
    Reply reply;
    reply.status = 202;
    // The repeated name is deliberate: both values must arrive as separate headers, neither merged
    // nor overwritten.
    reply.headers = {{"content-type", "text/csv"}, {"x-request-id", "42"}, {"x-request-id", "43"}};
    reply.body = "a,b\n";
    return reply;
  });
  server.on("DELETE", "/item", [](const Request&) {
    Reply reply;
    reply.status = 204;
    return reply;
  });

  const auto csv = fetch({.url = server.base_url() + "csv"});
  ASSERT_EQ(csv.code, CURLE_OK);
  EXPECT_EQ(csv.status, 202);
  EXPECT_EQ(csv.body, "a,b\n");
  // The whole list is compared, so an extra header such as Date would fail here. The length 4
  // counts a, the comma, b and the newline.
  const Headers expected = {
      {"content-type", "text/csv"}, {"x-request-id", "42"}, {"x-request-id", "43"}, {"content-length", "4"}};
  EXPECT_EQ(csv.headers, expected);

  const auto deleted = fetch({.method = "DELETE", .url = server.base_url() + "item"});
  ASSERT_EQ(deleted.code, CURLE_OK);
  EXPECT_EQ(deleted.status, 204);
  // A 204 reply has no body, so it must go out without even a Content-Length.
  EXPECT_TRUE(deleted.headers.empty());

  // HEAD gets the same head but no body; stray body bytes would corrupt the next reply.
  server.on("HEAD", "/csv", [](const Request&) { return Reply::text(202, "a,b\n", "text/csv"); });
  // Both requests share one client so that the GET follows the HEAD on the same connection;
  // fetch() would open a new one and hide leftover bytes.
  CurlClient client;
  const auto head = client.perform({.method = "HEAD", .url = server.base_url() + "csv"});
  ASSERT_EQ(head.code, CURLE_OK);
  ASSERT_NE(head.header("content-length"), nullptr);
  EXPECT_EQ(*head.header("content-length"), "4");
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(client.perform({.url = server.base_url() + "csv"}).body, "a,b\n");
}

TEST(FakeServerHttp, AThrowingHandlerAnswers500AndTheServerGoesOn) {
  Server server;
  // The explicit return type is needed: a lambda that only throws would be deduced as returning
  // void and would not fit a handler.
  server.on("GET", "/boom", [](const Request&) -> Reply { throw std::runtime_error("kaput \"now\""); });
  server.on("GET", "/ok", [](const Request&) { return Reply::text(200, "ok"); });

  CurlClient client;
  const auto boom = client.perform({.url = server.base_url() + "boom"});
  EXPECT_EQ(boom.status, 500);
  // The exception text becomes the message, with its quotes escaped so that the body stays valid
  // JSON.
  EXPECT_EQ(boom.body, R"({"error":"handler_failed","message":"kaput \"now\""})");
  EXPECT_EQ(client.perform({.url = server.base_url() + "ok"}).body, "ok");
  // A single connection for both requests shows that the 500 reply did not cost the client its
  // connection.
  EXPECT_EQ(server.connections_accepted(), 1u);
}

TEST(FakeServerHttp, KeepAliveReusesOneConnection) {
  Server server;
  server.on("GET", "/ping", [](const Request&) { return Reply::text(200, "pong"); });
  {
    CurlClient client;
    for (int i = 0; i < 5; ++i) {
      const auto result = client.perform({.url = server.base_url() + "ping"});
      ASSERT_EQ(result.code, CURLE_OK);
      EXPECT_EQ(result.body, "pong");
    }
  }
  EXPECT_EQ(server.connections_accepted(), 1u);
  EXPECT_EQ(server.count("GET", "/ping"), 5u);

  for (int i = 0; i < 3; ++i) fetch({.url = server.base_url() + "ping"});
  // Three separate fetches add three connections to the one before: 1 + 3 = 4.
  EXPECT_EQ(server.connections_accepted(), 4u);

  // The first request opens the fifth connection and asks for it to be closed, so the second has
  // to open the sixth, although the client is the same.
  CurlClient closing;
  closing.perform({.url = server.base_url() + "ping", .headers = {"Connection: close"}});
  closing.perform({.url = server.base_url() + "ping"});
  EXPECT_EQ(server.connections_accepted(), 6u) << "the server must close after Connection: close";
}

TEST(FakeServerHttp, AcceptsA40MiBUploadOnAKeptAliveConnection) {
  Server server;
  // Answers with the size of the body it was given, so the reply itself shows how much arrived.
  server.on("PUT", "/upload",
            [](const Request& r) { return Reply::text(200, std::to_string(r.body.size())); });
  std::string payload(40u << 20, '\0');
  // Gives varied bytes (0, 16, 32, 49 and so on) instead of a constant fill, so that damaged
  // content shows and not just a wrong length.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 131) >> 3);

  CurlClient client;
  const auto result = client.perform({.method = "PUT",
                                      .url = server.base_url() + "upload",
                                      .headers = {"Content-Type: application/octet-stream"},
                                      .body = payload,
                                      .timeout_ms = 60000});
  ASSERT_EQ(result.code, CURLE_OK);
  EXPECT_EQ(result.body, std::to_string(payload.size()));
  ASSERT_FALSE(result.status_lines.empty());
  // The interim line is kept ahead of the final one. Searching backwards from position 0 can match
  // only at the start, which makes this a prefix test.
  EXPECT_EQ(result.status_lines.front().rfind("HTTP/1.1 100", 0), 0u) << "large bodies wait for 100 Continue";
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  // Compared as a plain boolean so that a failure does not print two 40 MiB strings.
  EXPECT_TRUE(recorded[0].body == payload);

  // Any upload byte left unread would be taken for the start of this request, so the answer 1
  // shows the large body was consumed exactly.
  EXPECT_EQ(client.perform({.method = "PUT", .url = server.base_url() + "upload", .body = "x"}).body, "1");
  EXPECT_EQ(server.connections_accepted(), 1u);
}

TEST(FakeServerHttp, ServesConcurrentRequestsConcurrently) {
  constexpr int kClients = 4;
  // The mutex, the condition variable and the counter are declared before the server, so they
  // outlive the handlers that refer to them.
  std::mutex mutex;
  std::condition_variable all_in;
  int inside = 0;
  Server server;
  // Each handler waits for all the others: this only completes if they run at the same time.
  server.on("GET", "/together", [&](const Request&) {
    std::unique_lock lock(mutex);
    ++inside;
    all_in.notify_all();
    // Waiting releases the mutex, which lets the next handler in. The fourth arrival raises the
    // count to 4 and its notification frees the other three. If requests ran one after another,
    // the first would give up after 5 s and answer 503 instead of hanging.
    const bool met = all_in.wait_for(lock, std::chrono::seconds(5), [&] { return inside >= kClients; });
    return Reply::text(met ? 200 : 503, "");
  });

  // Sized in advance so that each thread writes its own element without a lock; the joins below
  // come before the values are read.
  std::vector<long> statuses(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] { statuses[i] = fetch({.url = server.base_url() + "together"}).status; });
  for (auto& t : clients) t.join();
  for (const long status : statuses) EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace quillora::fake
