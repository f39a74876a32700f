// Authorized GET round trips against the local service double: on the client's reused
// connection, and with a new client (so a new connection) for every request.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "api/api_client.hpp"
#include "fake_service/server.hpp"
#include "no_store.hpp"

namespace {

using namespace quillora;

using bench::NoStore;

// Keeps one server for the whole run, created on first use and shared by the benchmarks, while
// client() hands out a new API client with its session already begun. The two timing benchmarks
// differ in where they call client(): before the loop or inside it. The third reports a count of
// connections as its result.
fake::Server& server() {
  static fake::Server s;
  return s;
}

std::unique_ptr<ApiClient> client() {
  // The initializer runs on the first call only, so later clients do not register the route again.
  static bool routed = [] {
    server().on("GET", "/me", [](const fake::Request&) {
      return fake::Reply::json(200, R"({"user":{"id":"u1","role":"doctor"}})");
    });
    return true;
  }();
  (void)routed;
  auto api = ApiClient::create(server().base_url(), std::make_shared<NoStore>());
  // NoStore never yields a saved session, so the token is given directly.
  api.value()->begin_session("bench-token");
  return std::move(api).value();
}

void AuthorizedGetReusedConnection(benchmark::State& state) {
  auto api = client();
  for (auto _ : state) {
    auto reply = api->request_json(http::Method::Get, "me", nullptr);
    if (!reply) state.SkipWithError("request failed");
  }
}
BENCHMARK(AuthorizedGetReusedConnection)->Unit(benchmark::kMicrosecond);

void AuthorizedGetNewConnection(benchmark::State& state) {
  for (auto _ : state) {
    // Creating the client and beginning its session fall inside the measured time, along with the
    // new connection.
    auto api = client();
    auto reply = api->request_json(http::Method::Get, "me", nullptr);
    if (!reply) state.SkipWithError("request failed");
  }
}
BENCHMARK(AuthorizedGetNewConnection)->Unit(benchmark::kMicrosecond);

void SequentialRequestsOpenOneConnection(benchmark::State& state) {
  for (auto _ : state) {
    auto api = client();
    // The server's total includes connections from earlier benchmarks, so only the difference
    // counts: 1 if all 20 requests share a connection.
    const auto before = server().connections_accepted();
    for (int i = 0; i < 20; ++i) (void)api->request_json(http::Method::Get, "me", nullptr);
    state.counters["connections_per_20"] = double(server().connections_accepted() - before);
  }
}
BENCHMARK(SequentialRequestsOpenOneConnection)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
