#include "schema/schema_fetch.hpp"

#include "json/write.hpp"
#include "schema/acceptance.hpp"
#include "schema/embedded_schema.hpp"

namespace quillora::schema {

std::optional<json::json> read_network_schema(const http::Response& reply, const json::json& embedded) {
  if (reply.status < 200 || reply.status > 299) return std::nullopt;
  if (reply.body_state != http::BodyState::complete) return std::nullopt;
  json::Document doc;
  if (!json::parse(reply.body, doc, kSchemaMaxDepth)) return std::nullopt;
  if (!accept_network_schema(doc.value, embedded)) return std::nullopt;
  return std::move(doc.value);
}

CmdResult<ReportSchemaReply> fetch_report_schema(const ApiClient& api) {
  return fetch_report_schema(api, report_schema_json());
}

CmdResult<ReportSchemaReply> fetch_report_schema(const ApiClient& api, std::string_view bundle_text) {
  // Parsed afresh at every call: nothing of one answer outlives it.
  json::Document bundle;
  if (!json::parse(bundle_text, bundle, kSchemaMaxDepth)) {
    return CommandError("invalid_bundle", "O catálogo embarcado está inválido.");
  }
  if (auto url = api.endpoint("report-schema"); !url) return std::move(url).error();
  // No token and no retry: sign-in state plays no part, and the caller asks again if it wants.
  auto reply = api.send_plain(http::Method::Get, "report-schema", std::nullopt, api.schema_timeout(),
                              SendOptions{kSchemaBodyLimit});
  if (reply) {
    if (auto fetched = read_network_schema(*reply, bundle.value)) {
      return ReportSchemaReply{std::move(*fetched), SchemaSource::network};
    }
  }
  return ReportSchemaReply{std::move(bundle.value), SchemaSource::bundle};
}

std::string reply_json_text(const ReportSchemaReply& reply) {
  // Written around the document rather than through a copy of it inside a new object.
  return "{\"schema\":" + json::write(reply.schema) + ",\"source\":\"" +
         (reply.source == SchemaSource::network ? "network" : "bundle") + "\"}";
}

}  // namespace quillora::schema
