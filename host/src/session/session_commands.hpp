#pragma once
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

// bootstrap_session, logout, delete_account and the sign-in commands (sign_in_commands.hpp):
// login_crm, request_whatsapp_code, request_sms_code, verify_whatsapp_code.
// Signing out and deleting the account stop the open dictation too.
void register_session_commands(Dispatcher& dispatcher, ApiClient& api, DictationSlot& dictation);

// The bodies, for the dispatcher and for tests.
Outcome bootstrap_session(ApiClient& api);
Outcome logout(ApiClient& api, DictationSlot& dictation);
Outcome delete_account(ApiClient& api, DictationSlot& dictation);

}  // namespace quillora
