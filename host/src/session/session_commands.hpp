#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// bootstrap_session, logout, delete_account and the sign-in commands (sign_in_commands.hpp):
// login_crm, request_whatsapp_code, request_sms_code, verify_whatsapp_code.
void register_session_commands(Dispatcher& dispatcher);

// The bodies, for the dispatcher and for tests.
Outcome bootstrap_session(AppState& state);
Outcome logout(AppState& state);
Outcome delete_account(AppState& state);

}  // namespace quillora
