#pragma once
// Sign-in with a one-time code (WhatsApp or SMS) and with CRM and access code.
#include <string_view>

#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "session/sign_in_records.hpp"

namespace quillora {

// The bodies, for the dispatcher and for tests.
Outcome login_crm(ApiClient& api, const LoginInput& input);
Outcome request_code(ApiClient& api, std::string_view path, const WhatsAppCodeInput& input);
Outcome verify_whatsapp_code(ApiClient& api, const WhatsAppVerification& input);

// Succeeds when the CRM is 1 to 7 ASCII digits, the UF 2 bytes and the access code holds
// exactly 8 ASCII letters and digits (other characters are not counted).
CmdResult<void> check_login_input(const LoginInput& input);

}  // namespace quillora
