#pragma once
// The report schema as the front end receives it: the service's current document when the
// acceptance rule takes it, otherwise the compiled-in one. A failed fetch is never an error.
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.hpp"
#include "json/parse.hpp"

namespace quillora::schema {

// Far above the compiled-in document; a longer reply counts as a failed fetch.
inline constexpr std::size_t kSchemaBodyLimit = 8 * 1024 * 1024;

// Levels of nesting read, the outermost counted; one more and the text is not a schema.
inline constexpr std::size_t kSchemaMaxDepth = 127;

enum class SchemaSource { network, bundle };

struct ReportSchemaReply {
  json::json schema;
  SchemaSource source = SchemaSource::bundle;
};

// The fetched document when the reply is a 2xx JSON document that is accepted.
std::optional<json::json> read_network_schema(const http::Response& reply, const json::json& embedded);

// Fails only when the compiled-in document does not parse ("invalid_bundle") or the service
// address cannot be formed.
CmdResult<ReportSchemaReply> fetch_report_schema(const ApiClient& api);
// The same with another compiled-in text (tests).
CmdResult<ReportSchemaReply> fetch_report_schema(const ApiClient& api, std::string_view bundle_text);

// {"schema":…,"source":…} without white space, every object's keys in ascending order.
std::string reply_json_text(const ReportSchemaReply& reply);

}  // namespace quillora::schema
