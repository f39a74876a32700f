// Resuming the stored session, signing out and deleting the account.
#include <nlohmann/json.hpp>

#include "api/service_error.hpp"
#include "commands/command_arguments.hpp"
#include "json/write.hpp"
#include "session/session_commands.hpp"
#include "session/session_notices.hpp"
#include "session/sign_in_commands.hpp"

namespace quillora {
namespace {

constexpr std::string_view kStoreUnavailableOnLinux =
    "O cofre seguro do sistema não está disponível. No Linux, inicie uma sessão com Secret "
    "Service antes de entrar.";

std::string logged_out() { return R"({"status":"loggedOut"})"; }

}  // namespace

// Works from the cheapest question to the dearest: is there a store, does it hold a token, does
// the service still accept it. The first two can end the call before any refresh is tried.
Outcome bootstrap_session(ApiClient& api) {
  bool available = false;
  try {
    available = api.secure_store().is_available();
  } catch (...) {
    // Whatever the store check throws becomes an ordinary error answer and does not leave this
    // function.
    return store_errors::not_responding();
  }
  if (!available) {
    // An unavailable store is a successful answer with its own status, not an error. The ordered
    // type keeps status ahead of message in the text.
    json::ordered_json out = {{"status", "secureStoreUnavailable"},
                              {"message", std::string(kStoreUnavailableOnLinux)}};
    return json::write(out);
  }
  auto stored = api.load_refresh_token();
  if (!stored) return std::move(stored).error();
  if (!stored->has_value()) return logged_out();

  // The named variable holds the lock until the function returns, so it covers the refresh and
  // also the clearing of a refused session below.
  auto refresh_lock = api.lock_refresh();
  auto session = api.refresh_session();
  if (session) {
    return R"({"status":"authenticated","session":)" + SessionView::from_wire(*session).to_json_text() + "}";
  }
  // Only a refusal by the service signs the user out. After any other error this function clears
  // nothing and passes the error on, so a passing failure does not by itself cost the user the
  // session.
  if (session.error().code == "unauthorized") {
    auto cleared = api.clear_refused_session();
    if (!cleared) return std::move(cleared).error();
    return logged_out();
  }
  return std::move(session).error();
}

// Stops the dictation first, then holds the refresh lock to the end so that no refresh under the
// same lock can bring in a new token during sign-out. A token the keyring could not keep takes a
// path of its own.
Outcome logout(ApiClient& api, DictationSlot& dictation) {
  stop_active_dictation(dictation, true);
  auto refresh_lock = api.lock_refresh();
  if (auto held = api.unstored_refresh_token()) {
    // The keyring never took this session's token, so it is revoked here; what the keyring
    // holds, if anything, is a token the service has already replaced.
    auto signed_out = api.logout(*held);
    api.forget_access_token();
    (void)api.delete_refresh_token();
    // Reported only after the local tokens were dealt with, so a failed revocation does not keep
    // the access token in use.
    if (!signed_out) return std::move(signed_out).error();
    return answer_null();
  }
  auto stored = api.load_refresh_token();
  // An unreadable store clears nothing: the refresh token may still be there, and forgetting
  // only the access token would let the next start resume the session unseen.
  if (!stored) return std::move(stored).error();
  // Keeps its default when no token is stored; no request is sent then, and the check further down
  // relies on that default counting as success.
  CmdResult<void> signed_out;
  if (stored->has_value()) signed_out = api.logout(**stored);
  // Clearing comes before the look at signed_out, so a failed request still ends the local
  // session. If both fail, the clearing error is the one returned.
  if (auto cleared = api.clear_session(); !cleared) return std::move(cleared).error();
  if (!signed_out) return std::move(signed_out).error();
  return answer_null();
}

// Until the service answers with a 2xx status, neither the dictation nor the local session is
// touched, so a refused deletion leaves the user signed in and recording.
Outcome delete_account(ApiClient& api, DictationSlot& dictation) {
  const nlohmann::json body = {{"confirmation", "delete_account"}};
  auto reply = api.send_authorized(http::Method::Delete, "me/account", &body);
  if (!reply) return std::move(reply).error();
  if (reply->status < 200 || reply->status > 299) return error_from_response(*reply);
  // The account is gone: the microphone stops now, whatever happens to the local session.
  stop_active_dictation(dictation, true);
  if (auto cleared = api.clear_session(); !cleared) return std::move(cleared).error();
  return answer_null();
}

// Does nothing when no unstored token is held. The result is dropped, and the request gets 5,000
// ms, that is five seconds.
void revoke_unstored_session(const ApiClient& api) {
  if (auto held = api.unstored_refresh_token()) (void)api.logout(*held, kExitRevocationTimeout);
}

void register_session_commands(Dispatcher& dispatcher, const SessionServices& services) {
  ApiClient& api = services.api;
  DictationSlot& dictation = services.dictation;
  // Shared by the client's callback and the watch command; each lambda holds a shared_ptr, so the
  // notices live as long as either of them.
  auto notices = std::make_shared<SessionNotices>();
  api.on_unstored_session([notices] { notices->tell(kUnstoredSessionNotice); });
  dispatcher.add_immediate(
      "watch_session_notices", [notices, &api](const CommandArgs& args, const Caller&) -> Outcome {
        auto events = args.get_channel("events");
        if (!events) return std::move(events).error();
        // The token is looked up at the moment the page starts to listen, so a notice kept from
        // earlier is sent only if a session is still unstored.
        notices->watch(std::move(events).value(), api.unstored_refresh_token().has_value());
        return answer_null();
      });
  dispatcher.add_task("bootstrap_session", without_arguments([&api]() { return bootstrap_session(api); }));
  dispatcher.add_task("logout", without_arguments([&api, &dictation]() { return logout(api, dictation); }));
  dispatcher.add_task("delete_account",
                      without_arguments([&api, &dictation]() { return delete_account(api, dictation); }));
  dispatcher.add_task("login_crm", with_argument<LoginInput>("input", [&api](const LoginInput& input) {
                        return login_crm(api, input);
                      }));
  // Both commands share one body and differ only in the path. Each lambda owns its path as a
  // string, because it runs long after the loop variables are gone.
  for (auto [name, path] : {std::pair{"request_whatsapp_code", "auth/whatsapp/request"},
                            std::pair{"request_sms_code", "auth/sms/request"}}) {
    dispatcher.add_task(name, with_argument<WhatsAppCodeInput>(
                                  "input", [&api, path = std::string(path)](const WhatsAppCodeInput& input) {
                                    return request_code(api, path, input);
                                  }));
  }
  dispatcher.add_task("verify_whatsapp_code",
                      with_argument<WhatsAppVerification>("input", [&api](const WhatsAppVerification& input) {
                        return verify_whatsapp_code(api, input);
                      }));
}

}  // namespace quillora
