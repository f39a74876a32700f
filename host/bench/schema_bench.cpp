// The report schema: parsing and judging the compiled-in document, and get_report_schema
// end to end against the local service double (fetch, acceptance, reply text).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "api/api_client.hpp"
#include "fake_service/server.hpp"
#include "json/parse.hpp"
#include "no_store.hpp"
#include "schema/acceptance.hpp"
#include "schema/embedded_schema.hpp"
#include "schema/schema_fetch.hpp"

namespace {

using namespace quillora;

using bench::NoStore;

void ParseCompiledSchema(benchmark::State& state) {
  for (auto _ : state) {
    json::Document doc;
    if (!json::parse(schema::report_schema_json(), doc, schema::kSchemaMaxDepth)) {
      state.SkipWithError("the compiled-in document does not parse");
    }
    benchmark::DoNotOptimize(doc.value);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(schema::report_schema_json().size()));
}
BENCHMARK(ParseCompiledSchema)->Unit(benchmark::kMillisecond);

void ParseAndAcceptCompiledSchema(benchmark::State& state) {
  for (auto _ : state) {
    json::Document doc;
    json::parse(schema::report_schema_json(), doc, schema::kSchemaMaxDepth);
    // The fetched document is the compiled-in one, so every rule runs over all of it.
    if (!schema::accept_network_schema(doc.value, doc.value)) state.SkipWithError("refused");
  }
}
BENCHMARK(ParseAndAcceptCompiledSchema)->Unit(benchmark::kMillisecond);

void GetReportSchemaFromLocalDouble(benchmark::State& state) {
  fake::Server server;
  const std::string body(schema::report_schema_json());
  server.on("GET", "/report-schema", [&](const fake::Request&) { return fake::Reply::json(200, body); });
  auto api = ApiClient::create(server.base_url(), std::make_shared<NoStore>()).value();
  for (auto _ : state) {
    auto reply = schema::fetch_report_schema(*api);
    if (!reply || reply->source != schema::SchemaSource::network) state.SkipWithError("not accepted");
    std::string text = schema::reply_json_text(*reply);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(GetReportSchemaFromLocalDouble)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
