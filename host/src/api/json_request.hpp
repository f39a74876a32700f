#pragma once
#include "api/api_client.hpp"
#include "json/write.hpp"

namespace quillora {

// Writes a body record as a JSON value (absent optionals as null, keys in sorted order) and
// sends it authorized.
template <class T>
CmdResult<nlohmann::json> send_json_request(ApiClient& api, http::Method method, std::string_view path,
                                            const T& record) {
  nlohmann::json body;
  try {
    body = json::to_value(record);
  } catch (const std::exception&) {
    return errors::invalid_request();
  }
  return api.request_json(method, path, &body);
}

}  // namespace quillora
