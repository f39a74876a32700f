#pragma once
// The host's one client of the report service: base address, HTTP client, the session's
// access token (memory only) and the way to the refresh-token store.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/session.hpp"
#include "error/command_error.hpp"
#include "http/http_client.hpp"
#include "store/secure_store.hpp"

namespace quillora {

inline constexpr std::string_view kUserAgent = "QuilloraDesktop/0.1.0";
inline constexpr http::Milliseconds kAuthRequestTimeout{20'000};
inline constexpr http::Milliseconds kSchemaTimeout{10'000};

http::Settings default_http_settings();

// A file ready for upload: what the staging commands keep and the multipart sender reads.
struct StagedFile {
  std::string bytes;
  std::string file_name;
  std::string mime;
};

// Every reply is read to a bound, so that no answer (the service's, or a proxy's in its place)
// can fill the host's memory. A reply read as JSON: 32 MiB, the bound of a report PDF, the
// largest reply the host takes; the largest JSON the service sends is the history, some 300
// bytes a report, so the bound holds about 100,000 reports. An error body: 1 MiB, three times
// the whole report schema, while the largest real one (a refused check with its issues) is a
// few KiB. A larger JSON reply is an unusable one, a larger error body gives the status's
// default.
inline constexpr std::size_t kMaxJsonReplyBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxErrorBodyBytes = 1024 * 1024;

struct SendOptions {
  // Stop reading a 2xx reply past this many bytes; kMaxJsonReplyBytes when not given.
  std::optional<std::size_t> body_limit;
};

class ApiClient {
 public:
  static CmdResult<std::unique_ptr<ApiClient>> create(std::string_view base_url,
                                                      std::shared_ptr<SecureStore> store,
                                                      http::Settings settings = default_http_settings());

  const std::string& base_url() const { return base_url_; }
  http::Milliseconds schema_timeout() const { return kSchemaTimeout; }
  const http::Client& http() const { return *http_; }

  // A path relative to the base address ("me/clinics", "/me" alike) as an absolute URL.
  CmdResult<std::string> endpoint(std::string_view relative_path) const;

  // 20 s for "auth/…", "me/training…", "me" and "me/signature"; nothing (the 180 s total) else.
  static std::optional<http::Milliseconds> timeout_for_path(std::string_view relative_path);

  // One bearer request; the reply whatever its status.
  CmdResult<http::Response> send(http::Method method, std::string_view path, std::string_view token,
                                 const nlohmann::json* body, const SendOptions& options = {}) const;
  // A request without a token (sign-in, refresh, sign-out, the report schema); body is JSON text.
  CmdResult<http::Response> send_plain(http::Method method, std::string_view path,
                                       std::optional<std::string> json_body,
                                       std::optional<http::Milliseconds> timeout,
                                       const SendOptions& options = {}) const;
  // Any prepared request, read to the bounds above (`options` may set that of a 2xx reply).
  CmdResult<http::Response> perform(http::Request request, const SendOptions& options = {}) const;
  // A 2xx body as one JSON value; any other status through error_from_response.
  CmdResult<nlohmann::json> decode_json(const http::Response& reply) const;

  // The only way to the credential store. Anything escaping the store is "não respondeu".
  CmdResult<std::optional<std::string>> load_refresh_token() const;
  CmdResult<void> store_refresh_token(std::string token) const;
  CmdResult<void> delete_refresh_token() const;
  SecureStore& secure_store() const { return *store_; }

  // ---- authorized requests and the session --------------------------------------------
  CmdResult<http::Response> send_authorized(http::Method method, std::string_view path,
                                            const nlohmann::json* body, const SendOptions& options = {});
  CmdResult<nlohmann::json> request_json(http::Method method, std::string_view path,
                                         const nlohmann::json* body);
  CmdResult<nlohmann::json> send_multipart_authorized(const std::vector<StagedFile>& files,
                                                      std::string_view path, std::string_view field_name,
                                                      std::string_view field_value);
  CmdResult<http::Response> send_images(const std::vector<StagedFile>& files, std::string_view path,
                                        std::string_view field_name, std::string_view field_value,
                                        std::string_view token) const;

  // Callers hold the refresh lock.
  CmdResult<SessionWire> refresh_session();
  CommandError on_unauthorized(CommandError error);
  // Ends the session: the token in memory, then the stored one, whatever it holds.
  CmdResult<void> clear_session();
  // Ends a session the service refused; a stored token other than this session's last one
  // (another copy of the program signed in or refreshed since) is left where it is.
  CmdResult<void> clear_refused_session();
  CmdResult<void> logout(std::string_view refresh_token,
                         std::optional<http::Milliseconds> timeout = std::nullopt) const;

  // The refresh token of a session held in memory only: the keyring failed after the service
  // had issued it, so the session goes on for this run and is revoked as it ends.
  std::optional<std::string> unstored_refresh_token() const;
  // Called once each time a session comes to be held in memory only (from any thread).
  void on_unstored_session(std::function<void()> notify);

  // Serialises refreshes, the resumption of a stored session and sign-out.
  std::unique_lock<std::mutex> lock_refresh() { return std::unique_lock(refresh_lock_); }

  // The token of the signed-in session and the session it belongs to. Every sign-in and every
  // clearing starts a new generation; a refresh keeps it.
  struct Token {
    std::string value;
    std::uint64_t generation = 0;
  };
  std::optional<Token> access_token() const;
  void begin_session(std::string access_token);  // a new session in memory
  void forget_access_token();                    // ends the session in memory only
  // A new sign-in: the refresh token is stored, then the access token held. Serialised with
  // refreshes, so a refresh of the previous session cannot overwrite the new stored token.
  CmdResult<void> install_session(const SessionWire& session);
  bool has_session() const { return access_token().has_value(); }

 private:
  ApiClient(std::string base_url, std::shared_ptr<http::Client> http, std::shared_ptr<SecureStore> store);

  // The bearer exchange with one refresh-and-resend on a 401; `finish` turns the final reply
  // into the result while the refresh lock is still held.
  template <class Result, class Send, class Finish>
  Result authorized(Send&& send, Finish&& finish);
  // Clears only while the session is still the one of `generation`, as clear_refused_session.
  CmdResult<void> clear_session_of(std::uint64_t generation);
  // Both clearings: any session, or only the one of `generation`.
  CmdResult<void> clear_refused_session_if(std::optional<std::uint64_t> generation);
  // POST "auth/refresh" with this token.
  CmdResult<SessionWire> exchange_refresh_token(const std::string& refresh_token) const;
  // The stored token is deleted unless it holds another than `ours`.
  CmdResult<void> delete_refresh_token_unless_other(const std::optional<std::string>& ours) const;
  void set_refreshed_session(const SessionWire& session, std::optional<std::uint64_t> generation,
                             bool unstored);
  CommandError on_unauthorized_of(CommandError error, std::uint64_t generation);

  std::string base_url_;
  std::shared_ptr<http::Client> http_;
  std::shared_ptr<SecureStore> store_;
  mutable std::shared_mutex token_lock_;
  std::optional<std::string> token_;
  std::uint64_t generation_ = 0;
  // The session's latest refresh token (stored or not) and, when the keyring could not take
  // it, the same token held here; both under token_lock_, both gone as the session ends.
  std::optional<std::string> session_refresh_;
  std::optional<std::string> unstored_;
  std::function<void()> notify_unstored_;  // set once, before any request
  std::mutex refresh_lock_;
};

}  // namespace quillora
