// Many task threads calling through the one client at once, against a loopback service double
// (plain and TLS): every call gets its own reply, the bounds hold for each, and connections are
// reused rather than opened per call. Built on its own so that it also runs under
// ThreadSanitizer (scripts/tsan.sh), which sees the client's pool and the shared caches' locks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fake_service/server.hpp"
#include "http/http_client.hpp"

namespace quillora::http {
namespace {

constexpr int kThreads = 16;
constexpr int kCallsEach = 30;

struct Outcome {
  int calls = 0;
  int wrong = 0;      // a reply that was not this call's
  int too_large = 0;  // refused past the body limit, as asked
  std::string first_wrong;
};

// Call `i` of thread `t`: a GET echoed from its path, a POST echoed from its body (of a size
// that varies), or a GET whose reply is larger than the call's limit.
void call(const Client& client, const std::string& base, int t, int i, Outcome& outcome) {
  const std::string tag = std::to_string(t) + "-" + std::to_string(i);
  Request request;
  std::string expected;
  const int kind = (t + i) % 7;
  if (kind == 0) {
    request.url = base + "big";
    request.body_limit = 1024;
  } else if (kind % 2 == 0) {
    request.url = base + "echo/" + tag;
    expected = tag;
  } else {
    request.method = Method::Post;
    request.url = base + "echo";
    request.headers.push_back({"Content-Type", "text/plain"});
    expected = tag + std::string(static_cast<std::size_t>((t * 131 + i * 977) % 20000), '.');
    request.body = expected;
  }
  ++outcome.calls;
  const auto reply = client.perform(request);
  const bool right = kind == 0
                         ? reply.ok() && reply->status == 200 && reply->body_state == BodyState::too_large
                         : reply.ok() && reply->status == 200 && reply->body_state == BodyState::complete &&
                               reply->body == expected;
  if (kind == 0 && right) ++outcome.too_large;
  if (!right && outcome.wrong++ == 0) outcome.first_wrong = tag;
}

class ConcurrentCalls : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentCalls, EachCallGetsItsOwnReplyOverReusedConnections) {
  fake::Server server(fake::Server::Options{.tls = GetParam()});
  server.on_prefix("GET", "/echo/", [](const fake::Request& request) {
    return fake::Reply::text(200, request.path.substr(6));
  });
  server.on("POST", "/echo",
            [](const fake::Request& request) { return fake::Reply::text(200, request.body); });
  server.on("GET", "/big",
            [](const fake::Request&) { return fake::Reply::text(200, std::string(64 * 1024, 'b')); });

  Settings settings;
  settings.user_agent = "concurrent-calls-test";
  settings.extra_ca_pem = server.ca_pem();
  auto created = Client::create(settings);
  ASSERT_TRUE(created.ok()) << created.error();
  const auto client = std::move(created).value();

  std::vector<Outcome> outcomes(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // All start together, so the calls overlap from the first.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kCallsEach; ++i) call(*client, server.base_url(), t, i, outcomes[t]);
    });
  }
  for (auto& thread : threads) thread.join();

  int too_large = 0;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(outcomes[t].calls, kCallsEach);
    EXPECT_EQ(outcomes[t].wrong, 0) << "thread " << t << ", first at call " << outcomes[t].first_wrong;
    too_large += outcomes[t].too_large;
  }
  EXPECT_GT(too_large, 0);
  // A call refused for its size ends its connection; every other call reuses one, and no more
  // are open at once than there are threads.
  EXPECT_LE(server.connections_accepted(), static_cast<std::size_t>(kThreads + too_large));
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, ConcurrentCalls, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

}  // namespace
}  // namespace quillora::http
