// Scripted misbehaviour: delays, stalls, dropped connections, and stop() ending them.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "curl_client.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake {
namespace {

using namespace std::chrono_literals;
using testing::fetch;
using testing::HttpResult;

// Starts a real Server in each test, registers handlers whose Reply fields script a fault, and
// checks through libcurl what a client sees of it. The evidence is the curl result code together
// with the status, the body bytes that got through and the elapsed time. Those separate a client
// that gave up from a server that closed early or never answered. Time limits are chosen well
// apart, so that a case ended by the wrong side fails instead of passing by luck.
const std::string kBody = "0123456789";

// Polls up to 500 times with 10 ms pauses, so it gives up after about 5 seconds. The condition is
// tested before each pause, so one that already holds costs no wait.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A delay holds the whole reply back; a trickle sends the headers at once and then the body
// one byte at a time. Either way the whole body arrives for a patient client.
TEST(FakeServerFaults, SlowRepliesArriveWholeOrAreCutByTheClientsLimit) {
  struct Case {
    const char* name;
    std::function<void(Reply&)> slow;
    // The status the client has seen when its 100 ms limit strikes; 0 means no status line had
    // arrived.
    long early_status;
  };
  const std::vector<Case> cases = {
      {"delay", [](Reply& reply) { reply.delay = 300ms; }, 0},
      {"trickle", [](Reply& reply) { reply.trickle_every = 30ms; }, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    // The handler keeps a reference to the loop's case, which is valid because the server is
    // declared inside the loop body and is destroyed first.
    server.on("GET", "/slow", [&c](const Request&) {
      Reply reply = Reply::text(200, kBody);
      c.slow(reply);
      return reply;
    });
    const auto result = fetch({.url = server.base_url() + "slow"});
    ASSERT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.body, kBody);
    // One bound serves both cases: the trickle sends 10 bytes at 30 ms each, which also makes 300
    // ms, provided the first byte waits too.
    EXPECT_GE(result.elapsed, 300ms);

    const auto early = fetch({.url = server.base_url() + "slow", .timeout_ms = 100});
    EXPECT_EQ(early.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(early.status, c.early_status)
        << "nothing comes before a delay; a trickle sends its status line at once";
    // About three trickled bytes fit into 100 ms, but the exact number depends on scheduling, so
    // only an incomplete body is required.
    EXPECT_LT(early.body.size(), kBody.size());
  }
}

TEST(FakeServerFaults, StallsAfterHeadersOrPartOfTheBody) {
  struct Case {
    const char* name;
    bool after_headers;
    std::optional<std::size_t> body_bytes;
    // Whichever is shorter, this or the client's timeout, decides the outcome. With 30 s against
    // 500 ms curl times out; with 200 ms against 5000 ms the server closes first and curl reports
    // a partial file.
    std::chrono::milliseconds stall_for;
    long client_timeout_ms;
    CURLcode expected;
    std::string received;
  };
  const std::vector<Case> cases = {
      {"headers, client gives up", true, std::nullopt, 30s, 500, CURLE_OPERATION_TIMEDOUT, ""},
      {"4 bytes, client gives up", false, 4, 30s, 500, CURLE_OPERATION_TIMEDOUT, "0123"},
      {"headers, stall ends", true, std::nullopt, 200ms, 5000, CURLE_PARTIAL_FILE, ""},
      {"4 bytes, stall ends", false, 4, 200ms, 5000, CURLE_PARTIAL_FILE, "0123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.on("GET", "/stall", [&c](const Request&) {
      Reply reply = Reply::text(200, kBody);
      reply.stall_after_headers = c.after_headers;
      reply.stall_after_body_bytes = c.body_bytes;
      reply.stall_for = c.stall_for;
      return reply;
    });
    const auto result = fetch({.url = server.base_url() + "stall", .timeout_ms = c.client_timeout_ms});
    EXPECT_EQ(result.code, c.expected) << curl_easy_strerror(result.code);
    EXPECT_EQ(result.status, 200);
    ASSERT_NE(result.header("content-length"), nullptr);
    // The header still announces all 10 bytes. That is how curl can tell a close after "0123" from
    // a finished reply.
    EXPECT_EQ(*result.header("content-length"), std::to_string(kBody.size()));
    EXPECT_EQ(result.body, c.received);
    // Above the 500 ms timeout and the 200 ms stall, yet below the 5 s timeout and the 30 s stall,
    // so waiting for the wrong one is caught.
    EXPECT_LT(result.elapsed, 4s);
    // Leaving the scope stops the server while the long stalls still wait: that must be quick.
  }
}

TEST(FakeServerFaults, AStallBlocksNobodyElseAndStopEndsItAtOnce) {
  auto server = std::make_unique<Server>();
  server->on("GET", "/stall", [](const Request&) {
    Reply reply = Reply::text(200, kBody);
    reply.stall_after_headers = true;  // stall_for stays at its 30 s default
    return reply;
  });
  server->on("GET", "/ping", [](const Request&) { return Reply::text(200, "pong"); });
  const std::string base = server->base_url();

  // The future is declared after the server and the base string, so it is destroyed before them.
  // If an assertion leaves the test early, its destructor waits for the fetch, for at most the 20
  // s timeout, while both still exist.
  auto stalled =
      std::async(std::launch::async, [&] { return fetch({.url = base + "stall", .timeout_ms = 20000}); });
  // Without this wait the ping or stop() could run before the stalled request had reached the
  // server, and the test would prove nothing.
  ASSERT_TRUE(eventually([&] { return server->count("GET", "/stall") == 1; }));

  const auto ping = fetch({.url = base + "ping", .timeout_ms = 2000});
  EXPECT_EQ(ping.code, CURLE_OK);
  EXPECT_EQ(ping.body, "pong");

  const auto before_stop = std::chrono::steady_clock::now();
  server->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before_stop, 2s);
  const HttpResult result = stalled.get();
  // The headers were already out, so the close counts as a truncated body and not as an empty
  // reply.
  EXPECT_EQ(result.code, CURLE_PARTIAL_FILE) << curl_easy_strerror(result.code);
  EXPECT_EQ(result.status, 200);
  server.reset();
}

TEST(FakeServerFaults, DropConnectionClosesWithoutAReply) {
  Server server;
  server.on("POST", "/drop", [](const Request&) {
    Reply reply;
    reply.drop_connection = true;
    return reply;
  });
  server.on("GET", "/ok", [](const Request&) { return Reply::text(200, "ok"); });

  const auto dropped = fetch({.method = "POST", .url = server.base_url() + "drop", .body = "{}"});
  // curl gives this code when the connection opened and the request went out but not a single byte
  // came back.
  EXPECT_EQ(dropped.code, CURLE_GOT_NOTHING) << curl_easy_strerror(dropped.code);
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(server.count("POST", "/drop"), 1u);
  EXPECT_EQ(fetch({.url = server.base_url() + "ok"}).body, "ok");
}

TEST(FakeServerFaults, AHandlerCanBeWrappedToSpoilItsReply) {
  Server server;
  server.on("POST", "/work", [](const Request&) { return Reply::text(200, kBody); });
  server.on_prefix("GET", "/items/", [](const Request&) { return Reply::text(200, "item"); });
  // Must be fetched before the route is registered again. The wrapper holds this handler by value,
  // so it calls the old one and not itself.
  const Handler work = server.handler_for("POST", "/work");
  ASSERT_TRUE(work);
  server.on("POST", "/work", [work](const Request& request) {
    Reply reply = work(request);
    reply.drop_connection = true;
    return reply;
  });
  EXPECT_EQ(fetch({.method = "POST", .url = server.base_url() + "work", .body = "{}"}).code,
            CURLE_GOT_NOTHING);
  // The handler found through the prefix route is called directly, with no connection involved.
  EXPECT_EQ(server.handler_for("GET", "/items/7")(Request{}).body, "item");
  EXPECT_EQ(server.handler_for("GET", "/nowhere")(Request{}).status, 404) << "the fallback";
}

TEST(FakeServerFaults, StopIsIdempotentAndRefusesNewConnections) {
  Server server;
  const std::string base = server.base_url();
  server.stop();
  server.stop();
  const auto result = fetch({.url = base + "any", .timeout_ms = 2000});
  // A refused connection fails at once, whereas a port still open but unserved would end in the 2
  // s timeout.
  EXPECT_EQ(result.code, CURLE_COULDNT_CONNECT) << curl_easy_strerror(result.code);
}

}  // namespace
}  // namespace quillora::fake
