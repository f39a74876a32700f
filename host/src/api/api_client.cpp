/*
 * Carries requests to the service and keeps the session's token in memory. Both senders resolve
 * the path, build the request and hand it to perform, which sets the reading bounds; decode_json
 * then turns a reply into a value or an error. The token, its generation and the session's refresh
 * tokens share one lock, taken shared to read and exclusive to change. Calls to the credential
 * store are wrapped so that an exception becomes an ordinary error.
 */
#include "api/api_client.hpp"

#include <nlohmann/json.hpp>

#include "api/base_url.hpp"
#include "api/service_error.hpp"
#include "api/unreachable_service.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace quillora {

http::Settings default_http_settings() {
  http::Settings settings;
  settings.user_agent = std::string(kUserAgent);
  settings.connect_timeout = http::Milliseconds(60'000);
  settings.read_timeout = http::Milliseconds(60'000);
  settings.total_timeout = http::Milliseconds(180'000);
  return settings;
}

ApiClient::ApiClient(std::string base_url, std::shared_ptr<http::Client> http,
                     std::shared_ptr<SecureStore> store)
    : base_url_(std::move(base_url)), http_(std::move(http)), store_(std::move(store)) {}

CmdResult<std::unique_ptr<ApiClient>> ApiClient::create(std::string_view base_url,
                                                        std::shared_ptr<SecureStore> store,
                                                        http::Settings settings) {
  // The HTTP client is made before the address is checked, so if both would fail the network error
  // is the one returned.
  auto http = http::Client::create(std::move(settings));
  if (!http) return errors::network();
  auto normalized = normalize_base_url(base_url);
  if (!normalized) return std::move(normalized).error();
  return std::unique_ptr<ApiClient>(
      new ApiClient(std::move(normalized).value(), std::move(http).value(), std::move(store)));
}

CmdResult<std::string> ApiClient::endpoint(std::string_view relative_path) const {
  return resolve_endpoint(base_url_, relative_path);
}

std::optional<http::Milliseconds> ApiClient::timeout_for_path(std::string_view path) {
  // "auth/" and "me/training" match as prefixes, but "me" and "me/signature" must match whole:
  // "me/clinics" gets no value here and keeps the client's total timeout.
  if (path.starts_with("auth/") || path.starts_with("me/training") || path == "me" ||
      path == "me/signature") {
    return kAuthRequestTimeout;
  }
  return std::nullopt;
}

CmdResult<http::Response> ApiClient::send(http::Method method, std::string_view path, std::string_view token,
                                          const nlohmann::json* body, const SendOptions& options) const {
  auto url = endpoint(path);
  if (!url) return std::move(url).error();
  http::Request request;
  request.method = method;
  request.url = std::move(url).value();
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
  // A null pointer sends neither body nor content type, while a pointer to a JSON null sends the
  // text "null" with its type.
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = json::write(*body);
  }
  request.total_timeout = timeout_for_path(path);
  return perform(std::move(request), options);
}

CmdResult<http::Response> ApiClient::send_plain(http::Method method, std::string_view path,
                                                std::optional<std::string> json_body,
                                                std::optional<http::Milliseconds> timeout,
                                                const SendOptions& options) const {
  auto url = endpoint(path);
  if (!url) return std::move(url).error();
  http::Request request;
  request.method = method;
  request.url = std::move(url).value();
  if (json_body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = std::move(json_body);
  }
  request.total_timeout = timeout;
  return perform(std::move(request), options);
}

CmdResult<http::Response> ApiClient::perform(http::Request request, const SendOptions& options) const {
  // Both bounds are written here, replacing whatever the request carried, so a caller changes the
  // 2xx bound only through the options.
  request.body_limit = options.body_limit.value_or(kMaxJsonReplyBytes);
  request.error_body_limit = kMaxErrorBodyBytes;
  auto reply = http_->perform(request);
  // Only an exchange without a reply fails here; a 401 or 500 comes back as a reply for the caller
  // to judge.
  if (!reply) return unreachable_service(reply.error());
  return std::move(reply).value();
}

CmdResult<nlohmann::json> ApiClient::decode_json(const http::Response& reply) const {
  if (reply.status < 200 || reply.status > 299) return error_from_response(reply);
  json::Document doc;
  // The state is checked before parsing because a cut body can still be valid JSON: "123" broken
  // off after two bytes reads as 12.
  if (reply.body_state != http::BodyState::complete || !json::parse(reply.body, doc)) {
    return errors::invalid_server_response();
  }
  return std::move(doc.value);
}

// The store runs on the calling task's thread; whatever escapes it must not end the program.
CmdResult<std::optional<std::string>> ApiClient::load_refresh_token() const {
  try {
    return store_->load();
  } catch (...) {
    return store_errors::not_responding();
  }
}

CmdResult<void> ApiClient::store_refresh_token(std::string token) const {
  try {
    return store_->save(token);
  } catch (...) {
    return store_errors::not_responding();
  }
}

CmdResult<void> ApiClient::delete_refresh_token() const {
  try {
    return store_->remove();
  } catch (...) {
    return store_errors::not_responding();
  }
}

std::optional<ApiClient::Token> ApiClient::access_token() const {
  std::shared_lock lock(token_lock_);
  if (!token_) return std::nullopt;
  // Value and generation are copied under one lock, so they belong to the same session; a caller
  // can later compare generations to learn whether that session is still the current one.
  return Token{*token_, generation_};
}

void ApiClient::begin_session(std::string access_token) {
  std::unique_lock lock(token_lock_);
  token_ = std::move(access_token);
  // The previous session's refresh tokens go in the same locked step as the new token comes in, so
  // no reader sees a mix of two sessions.
  session_refresh_.reset();
  unstored_.reset();
  // A request begun under generation 4 finds 5 after this and can tell that its session was
  // replaced.
  ++generation_;
}

}  // namespace quillora
