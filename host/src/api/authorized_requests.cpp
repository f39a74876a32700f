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

// Sends with the current token and hands any reply but a 401 to finish, whatever its status. A 401
// leads to at most one more send, with a token refreshed here or by a request that held
// refresh_lock_ earlier. So send may run twice and must leave what it captures reusable, while
// finish runs at most once.
template <class Result, class Send, class Finish>
Result ApiClient::authorized(Send&& send, Finish&& finish) {
  const auto sent = access_token();
  if (!sent) return errors::unauthorized();
  auto first = send(sent->value);
  if (!first) return std::move(first).error();
  if (!is_unauthorized(*first)) return finish(std::move(first).value());

  // Requests refused at the same time queue here. The first refreshes; a later one that finds a
  // new token uses it, since a second refresh would rotate the token again for nothing. The lock
  // is held until the return, so the second send and finish run under it too.
  std::unique_lock refresh(refresh_lock_);
  const auto now = access_token();
  // Cleared meanwhile, or another sign-in began a newer session: this request belonged to a
  // session that is gone, so it is not resent with someone else's token.
  if (!now || now->generation != sent->generation) return errors::unauthorized();
  std::string token = now->value;
  // A refresh keeps the generation and changes only the value. If this request sent "A" in
  // generation 4 and finds "B" in generation 4, another request has refreshed already and "B" is
  // used as it is.
  if (token == sent->value) {
    auto session = refresh_session();
    if (!session) return on_unauthorized_of(std::move(session).error(), sent->generation);
    token = std::move(session->access_token);
  }
  auto second = send(token);
  if (!second) return std::move(second).error();
  // Even the newer token was refused, so the session is over. A failure to clear it is reported in
  // place of the refusal.
  if (is_unauthorized(*second)) {
    auto cleared = clear_session_of(sent->generation);
    if (!cleared) return std::move(cleared).error();
    return errors::unauthorized();
  }
  return finish(std::move(second).value());
}

CmdResult<http::Response> ApiClient::send_authorized(http::Method method, std::string_view path,
                                                     const nlohmann::json* body, const SendOptions& options) {
  // A reply with any status but 401 comes back as a success; judging the status is left to the
  // caller.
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
  // The form is built inside the send step, so a resend after a refresh builds and uploads all the
  // files again.
  return authorized<CmdResult<nlohmann::json>>(
      [&](const std::string& token) { return send_images(files, path, field_name, field_value, token); },
      [this](const http::Response& reply) { return decode_json(reply); });
}

CmdResult<http::Response> ApiClient::send_images(const std::vector<StagedFile>& files, std::string_view path,
                                                 std::string_view field_name, std::string_view field_value,
                                                 std::string_view token) const {
  std::vector<http::FormPart> parts;
  // One slot more than the files, for the optional text field.
  parts.reserve(files.size() + 1);
  for (const auto& file : files) {
    // Checked before the form is built, so one bad file stops the whole upload with nothing sent.
    if (!http::is_valid_media_type(file.mime)) return invalid_staged_file();
    parts.push_back({"image", file.bytes, file.file_name, file.mime});
  }
  // An empty field_name means the upload carries images only. The text part has neither file name
  // nor media type.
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
  // Must come from the same build_form call as the body: it names the boundary that separates the
  // parts.
  request.headers.push_back({"Content-Type", std::move(form.content_type)});
  request.body = std::move(form.body);
  return perform(std::move(request));
}

CmdResult<SessionWire> ApiClient::exchange_refresh_token(const std::string& refresh_token) const {
  nlohmann::json body = {{"refresh_token", refresh_token}};
  auto reply = send_plain(http::Method::Post, "auth/refresh", json::write(body), kAuthRequestTimeout);
  if (!reply) return std::move(reply).error();
  return decode_session(*reply);
}

// Exchanges the refresh token for a new pair, then updates the keyring and the memory. It does not
// take refresh_lock_ itself; authorized calls it with the lock held. With no session in memory it
// resumes the one in the keyring.
CmdResult<SessionWire> ApiClient::refresh_session() {
  const auto before = access_token();
  // A session the keyring could not keep refreshes from memory, and stays there.
  const auto held = before ? unstored_refresh_token() : std::nullopt;
  std::string sent;
  if (held) {
    sent = *held;
  } else {
    auto stored = load_refresh_token();
    if (!stored) return std::move(stored).error();
    // An empty keyring counts as a refusal, so on_unauthorized_of clears the session as it would
    // after a refusal by the service.
    if (!stored->has_value()) return errors::unauthorized();
    sent = **stored;
  }
  {
    std::unique_lock lock(token_lock_);
    // Recorded before the exchange: if the service refuses this token, clear_refused_session_if
    // compares it with the keyring's to tell whether the entry there is still ours. Skipped when a
    // newer session has taken over.
    if (!before || before->generation == generation_) session_refresh_ = sent;
  }
  auto session = exchange_refresh_token(sent);
  // Only a refusal earns a second try; a network failure is returned as it is. A held token was
  // never in the keyring, so there is no newer copy to look for.
  if (!session && session.error().code == "unauthorized" && !held) {
    // Another copy of the program, or an earlier run, may have rotated the token since it was
    // read: the one the keyring holds now is tried once.
    auto again = load_refresh_token();
    // An unchanged token would only be refused again. If the keyring cannot be read now, the first
    // refusal stands.
    if (again && again->has_value() && **again != sent) {
      {
        std::unique_lock lock(token_lock_);
        if (!before || before->generation == generation_) session_refresh_ = **again;
      }
      session = exchange_refresh_token(**again);
    }
  }
  if (!session) return std::move(session).error();
  // The service has rotated the token: the old one is dead. A keyring that cannot take the new
  // one must not end the session (and the review on screen): it is held in memory for this run.
  const bool unstored = held.has_value() || !store_refresh_token(session->refresh_token);
  set_refreshed_session(*session, before ? std::optional<std::uint64_t>(before->generation) : std::nullopt,
                        unstored);
  return session;
}

// Replaces both tokens and the unstored state in one step under token_lock_, so a reader holding
// that lock never sees half of a refresh. A refresh in generation 4 leaves it at 4, so requests
// sent before it can still be retried; a resumed session moves it to 5.
void ApiClient::set_refreshed_session(const SessionWire& session, std::optional<std::uint64_t> generation,
                                      bool unstored) {
  bool newly_unstored = false;
  {
    std::unique_lock lock(token_lock_);
    if (!generation) {
      // Resuming a stored session (nothing in memory) starts a session.
      ++generation_;
    } else if (*generation != generation_) {
      return;  // a sign-in replaced the session meanwhile; its tokens stay
    }
    token_ = session.access_token;
    session_refresh_ = session.refresh_token;
    // True only on the step from stored to unstored, so a session that stays in memory is
    // announced once and not at each refresh.
    newly_unstored = unstored && !unstored_;
    if (unstored) {
      unstored_ = session.refresh_token;
    } else {
      unstored_.reset();
    }
  }
  // Called after token_lock_ is released, so a callback may read the session. refresh_lock_ can
  // still be held, when the refresh came through authorized.
  if (newly_unstored && notify_unstored_) notify_unstored_();
}

std::optional<std::string> ApiClient::unstored_refresh_token() const {
  std::shared_lock lock(token_lock_);
  return unstored_;
}

void ApiClient::on_unstored_session(std::function<void()> notify) { notify_unstored_ = std::move(notify); }

// Leaves the keyring alone. The new generation makes a refused request in flight give up in
// authorized, and a refresh in flight drop its tokens.
void ApiClient::forget_access_token() {
  std::unique_lock lock(token_lock_);
  token_.reset();
  session_refresh_.reset();
  unstored_.reset();
  ++generation_;
}

CmdResult<void> ApiClient::install_session(const SessionWire& session) {
  // Waits for a refresh running under authorized, which would otherwise write its own token to the
  // keyring over the one saved here.
  std::unique_lock refresh(refresh_lock_);
  // The keyring comes first: if it fails, the session in memory stays as it was.
  if (auto saved = store_refresh_token(session.refresh_token); !saved) return saved;
  begin_session(session.access_token);
  std::unique_lock lock(token_lock_);
  session_refresh_ = session.refresh_token;
  return {};
}

// Ends whichever session is current, where on_unauthorized_of ends only the given generation.
// Errors with another code pass through and leave the session alone.
CommandError ApiClient::on_unauthorized(CommandError error) {
  if (error.code != "unauthorized") return error;
  auto cleared = clear_refused_session();
  if (!cleared) return std::move(cleared).error();
  return error;
}

CommandError ApiClient::on_unauthorized_of(CommandError error, std::uint64_t generation) {
  if (error.code != "unauthorized") return error;
  auto cleared = clear_session_of(generation);
  if (!cleared) return std::move(cleared).error();
  return error;
}

// Deletes the keyring entry without comparing it, unlike the path for a refused session.
CmdResult<void> ApiClient::clear_session() {
  forget_access_token();
  return delete_refresh_token();
}

CmdResult<void> ApiClient::clear_refused_session() { return clear_refused_session_if(std::nullopt); }

CmdResult<void> ApiClient::clear_session_of(std::uint64_t generation) {
  return clear_refused_session_if(generation);
}

// Empties the memory under the lock and turns to the keyring after releasing it. For a request
// sent in generation 4 when the current one is 5, it changes nothing and still reports success.
CmdResult<void> ApiClient::clear_refused_session_if(std::optional<std::uint64_t> generation) {
  std::optional<std::string> ours;
  bool held = false;
  {
    std::unique_lock lock(token_lock_);
    if (generation && generation_ != *generation) return {};  // a newer session is not ours to end
    ours = std::move(session_refresh_);
    // A moved-from optional still counts as holding a value, so it has to be emptied explicitly.
    session_refresh_.reset();
    held = unstored_.has_value();
    unstored_.reset();
    token_.reset();
    ++generation_;
  }
  // A session the keyring never took has nothing of its own there.
  if (held) return {};
  return delete_refresh_token_unless_other(ours);
}

// Without a token of ours to compare, the entry is deleted outright. A keyring that cannot be read
// is an error, and nothing is deleted.
CmdResult<void> ApiClient::delete_refresh_token_unless_other(const std::optional<std::string>& ours) const {
  if (ours) {
    auto stored = load_refresh_token();
    if (!stored) return std::move(stored).error();
    // Another copy of the program signed in or refreshed since: its session is not this one's
    // to end.
    if (stored->has_value() && **stored != *ours) return {};
  }
  return delete_refresh_token();
}

// Tells the service only; the tokens in memory and in the keyring are left to the caller. It
// bypasses authorized, so a 401 here starts no refresh.
CmdResult<void> ApiClient::logout(std::string_view refresh_token,
                                  std::optional<http::Milliseconds> timeout) const {
  nlohmann::json body = {{"refresh_token", std::string(refresh_token)}};
  auto reply = send_plain(http::Method::Post, "auth/logout", json::write(body), timeout);
  if (!reply) return std::move(reply).error();
  if (reply->status >= 200 && reply->status <= 299) return {};
  return error_from_response(*reply);
}

}  // namespace quillora
