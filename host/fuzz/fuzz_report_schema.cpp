// Any bytes as the service's report-schema document: it is taken in place of the compiled-in
// one only from a complete 2xx reply, when it reads, passes acceptance and is answered exactly
// as it came. Judged against a one-report document (seeds/report_schema/one_report.json), so
// that inputs reach every rule of acceptance without a read of the whole compiled-in one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/parse.hpp"
#include "schema/acceptance.hpp"
#include "schema/embedded_schema.hpp"
#include "schema/schema_fetch.hpp"
#include "schema/schema_reader.hpp"

namespace quillora::fuzz {
extern const unsigned char one_report_bytes[];
extern const std::size_t one_report_size;
}  // namespace quillora::fuzz

namespace {

using namespace quillora;

json::json read_or_trap(std::string_view text) {
  json::Document doc;
  if (!json::parse(text, doc, schema::kSchemaMaxDepth)) __builtin_trap();
  return std::move(doc.value);
}

const json::json& reference() {
  static const json::json value =
      read_or_trap({reinterpret_cast<const char*>(fuzz::one_report_bytes), fuzz::one_report_size});
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Both documents pass the rule they are judged by.
  const json::json compiled_in = read_or_trap(schema::report_schema_json());
  if (!schema::accept_network_schema(compiled_in, compiled_in) ||
      !schema::accept_network_schema(reference(), reference())) {
    __builtin_trap();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::Response reply;
  reply.status = 200;
  reply.body.assign(reinterpret_cast<const char*>(data), size);

  json::Document doc;
  const bool parsed = json::parse(reply.body, doc, schema::kSchemaMaxDepth);
  if (parsed) (void)schema::read_schema_contract(doc.value);

  auto taken = schema::read_network_schema(reply, reference());
  if (taken && (!parsed || *taken != doc.value)) __builtin_trap();
  if (!taken) return 0;
  // Anything short of a complete 2xx reply is never taken.
  reply.body_state = http::BodyState::failed;
  if (schema::read_network_schema(reply, reference())) __builtin_trap();
  reply.body_state = http::BodyState::complete;
  reply.status = 404;
  if (schema::read_network_schema(reply, reference())) __builtin_trap();
  return 0;
}
