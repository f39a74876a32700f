// Authorized requests, the token refresh and the end of a session.
#include <nlohmann/json.hpp>

#include "api/api_client.hpp"
#include "api/service_error.hpp"
#include "http/multipart.hpp"
#include "json/write.hpp"

namespace quillora {
namespace {

bool is_unauthorized(const http::Response& reply) { return reply.status == 401; }

CommandError invalid_staged_file() { return {"invalid_file", "O arquivo preparado é inválido."}; }

}  // namespace

template <class Result, class Send, class Finish>
Result ApiClient::authorized(Send&& send, Finish&& finish) {
  const auto sent = access_token();
  if (!sent) return errors::unauthorized();
  auto first = send(sent->value);
  if (!first) return std::move(first).error();
  if (!is_unauthorized(*first)) return finish(std::move(first).value());

  std::unique_lock refresh(refresh_lock_);
  const auto now = access_token();
  // Cleared meanwhile, or another sign-in began a newer session: this request belonged to a
  // session that is gone, so it is not resent with someone else's token.
  if (!now || now->generation != sent->generation) return errors::unauthorized();
  std::string token = now->value;
  if (token == sent->value) {
    auto session = refresh_session();
    if (!session) return on_unauthorized_of(std::move(session).error(), sent->generation);
    token = std::move(session->access_token);
  }
  auto second = send(token);
  if (!second) return std::move(second).error();
  if (is_unauthorized(*second)) {
    auto cleared = clear_session_of(sent->generation);
    if (!cleared) return std::move(cleared).error();
    return errors::unauthorized();
  }
  return finish(std::move(second).value());
}

CmdResult<http::Response> ApiClient::send_authorized(http::Method method, std::string_view path,
                                                     const nlohmann::json* body, const SendOptions& options) {
  return authorized<CmdResult<http::Response>>(
      [&](const std::string& token) { return send(method, path, token, body, options); },
      [](http::Response reply) -> CmdResult<http::Response> { return reply; });
}

CmdResult<nlohmann::json> ApiClient::request_json(http::Method method, std::string_view path,
                                                  const nlohmann::json* body) {
  auto reply = send_authorized(method, path, body);
  if (!reply) return std::move(reply).error();
  return decode_json(*reply);
}

CmdResult<nlohmann::json> ApiClient::send_multipart_authorized(const std::vector<StagedFile>& files,
                                                               std::string_view path,
                                                               std::string_view field_name,
                                                               std::string_view field_value) {
  return authorized<CmdResult<nlohmann::json>>(
      [&](const std::string& token) { return send_images(files, path, field_name, field_value, token); },
      [this](const http::Response& reply) { return decode_json(reply); });
}

CmdResult<http::Response> ApiClient::send_images(const std::vector<StagedFile>& files, std::string_view path,
                                                 std::string_view field_name, std::string_view field_value,
                                                 std::string_view token) const {
  std::vector<http::FormPart> parts;
  parts.reserve(files.size() + 1);
  for (const auto& file : files) {
    if (!http::is_valid_media_type(file.mime)) return invalid_staged_file();
    parts.push_back({"image", file.bytes, file.file_name, file.mime});
  }
  if (!field_name.empty()) {
    parts.push_back({std::string(field_name), std::string(field_value), std::nullopt, std::nullopt});
  }
  auto url = endpoint(path);
  if (!url) return std::move(url).error();
  http::Form form = http::build_form(parts);
  http::Request request;
  request.method = http::Method::Post;
  request.url = std::move(url).value();
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
  request.headers.push_back({"Content-Type", std::move(form.content_type)});
  request.body = std::move(form.body);
  return perform(std::move(request));
}

CmdResult<SessionWire> ApiClient::refresh_session() {
  const auto before = access_token();
  auto stored = load_refresh_token();
  if (!stored) return std::move(stored).error();
  if (!stored->has_value()) return errors::unauthorized();
  nlohmann::json body = {{"refresh_token", **stored}};
  auto reply = send_plain(http::Method::Post, "auth/refresh", json::write(body), kAuthRequestTimeout);
  if (!reply) return std::move(reply).error();
  auto session = decode_session(*reply);
  if (!session) return std::move(session).error();
  if (auto saved = store_refresh_token(session->refresh_token); !saved) {
    {
      std::unique_lock lock(token_lock_);
      token_.reset();
      ++generation_;
    }
    (void)delete_refresh_token();  // the device is signed out either way
    return std::move(saved).error();
  }
  set_refreshed_token(session->access_token,
                      before ? std::optional<std::uint64_t>(before->generation) : std::nullopt);
  return session;
}

void ApiClient::set_refreshed_token(std::string token, std::optional<std::uint64_t> generation) {
  std::unique_lock lock(token_lock_);
  if (!generation) {
    // Resuming a stored session (nothing in memory) starts a session.
    token_ = std::move(token);
    ++generation_;
  } else if (*generation == generation_) {
    token_ = std::move(token);  // a refresh continues the session
  }
  // Otherwise a sign-in replaced the session meanwhile; its token stays.
}

void ApiClient::forget_access_token() {
  std::unique_lock lock(token_lock_);
  token_.reset();
  ++generation_;
}

CmdResult<void> ApiClient::install_session(const SessionWire& session) {
  std::unique_lock refresh(refresh_lock_);
  if (auto saved = store_refresh_token(session.refresh_token); !saved) return saved;
  begin_session(session.access_token);
  return {};
}

CommandError ApiClient::on_unauthorized(CommandError error) {
  if (error.code != "unauthorized") return error;
  auto cleared = clear_session();
  if (!cleared) return std::move(cleared).error();
  return error;
}

CommandError ApiClient::on_unauthorized_of(CommandError error, std::uint64_t generation) {
  if (error.code != "unauthorized") return error;
  auto cleared = clear_session_of(generation);
  if (!cleared) return std::move(cleared).error();
  return error;
}

CmdResult<void> ApiClient::clear_session() {
  forget_access_token();
  return delete_refresh_token();
}

CmdResult<void> ApiClient::clear_session_of(std::uint64_t generation) {
  {
    std::unique_lock lock(token_lock_);
    if (generation_ != generation) return {};  // a newer session is not ours to end
    token_.reset();
    ++generation_;
  }
  return delete_refresh_token();
}

CmdResult<void> ApiClient::logout(std::string_view refresh_token) const {
  nlohmann::json body = {{"refresh_token", std::string(refresh_token)}};
  auto reply = send_plain(http::Method::Post, "auth/logout", json::write(body), std::nullopt);
  if (!reply) return std::move(reply).error();
  if (reply->status >= 200 && reply->status <= 299) return {};
  return error_from_response(*reply);
}

}  // namespace quillora
