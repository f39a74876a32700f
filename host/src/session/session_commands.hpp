#pragma once
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

// bootstrap_session, logout, delete_account and the sign-in commands (sign_in_commands.hpp):
// login_crm, request_whatsapp_code, request_sms_code, verify_whatsapp_code.
// Signing out and deleting the account stop the open dictation too. watch_session_notices
// keeps the signed-in page's channel for what the host tells of the session by itself.
struct SessionServices {
  ApiClient& api;
  DictationSlot& dictation;  // the open dictation, stopped when the session ends
};

void register_session_commands(Dispatcher& dispatcher, const SessionServices& services);

// The bodies, for the dispatcher and for tests.
Outcome bootstrap_session(ApiClient& api);
Outcome logout(ApiClient& api, DictationSlot& dictation);
Outcome delete_account(ApiClient& api, DictationSlot& dictation);

// At exit: the session the keyring could not keep is revoked, or it would stay live at the
// service with no one to end it. Bounded, since the window has already gone.
inline constexpr http::Milliseconds kExitRevocationTimeout{5'000};
void revoke_unstored_session(const ApiClient& api);

}  // namespace quillora
