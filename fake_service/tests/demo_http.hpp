// JSON requests to the demo service as the app sends them, for the demo's tests.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "curl_client.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::testing {

struct Answer {
  long status = 0;
  nlohmann::json body;  // discarded when the reply is not JSON
};

// `method` on `path` ("/me"), with the JSON body and the bearer token when given.
inline Answer call_json(CurlClient& client, const Server& server, const std::string& method,
                        const std::string& path, const std::optional<nlohmann::json>& body = std::nullopt,
                        const std::string& access_token = "") {
  HttpCall http{.method = method, .url = server.base_url() + path.substr(1)};
  if (body) {
    http.body = body->dump();
    http.headers.push_back("Content-Type: application/json");
  }
  if (!access_token.empty()) http.headers.push_back("Authorization: Bearer " + access_token);
  const auto result = client.perform(http);
  return {result.code == CURLE_OK ? result.status : 0,
          result.body.empty() ? nlohmann::json() : nlohmann::json::parse(result.body, nullptr, false)};
}

}  // namespace quillora::fake::testing
