// Sign-in with a one-time code (WhatsApp or SMS) and with CRM and access code.
#include <algorithm>

#include "api/service_error.hpp"
#include "json/write.hpp"
#include "session/sign_in_commands.hpp"
#include "session/whatsapp_challenge.hpp"
#include "util/unicode_text.hpp"

namespace quillora {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Keeps the new session, or signs it out at the service when this device cannot keep it.
Outcome keep_session(ApiClient& api, const SessionWire& session) {
  if (auto installed = api.install_session(session); !installed) {
    (void)api.logout(session.refresh_token);
    return std::move(installed).error();
  }
  return SessionView::from_wire(session).to_json_text();
}

Outcome post_sign_in(ApiClient& api, std::string_view path, std::string body,
                     std::optional<http::Milliseconds> timeout) {
  auto reply = api.send_plain(http::Method::Post, path, std::move(body), timeout);
  if (!reply) return std::move(reply).error();
  auto session = decode_session(*reply);
  if (!session) return std::move(session).error();
  return keep_session(api, *session);
}

}  // namespace

Outcome request_code(ApiClient& api, std::string_view path, const WhatsAppCodeInput& input) {
  // In the record's order, an absent name, CRM or state left out.
  const std::string body = json::write(json::to_ordered(json::body_of(input)));
  auto reply = api.send_plain(http::Method::Post, path, body, kAuthRequestTimeout);
  if (!reply) return std::move(reply).error();
  if (reply->status < 200 || reply->status > 299) return error_from_response(*reply);
  json::Document doc;
  WhatsAppChallenge challenge;
  if (reply->body_state != http::BodyState::complete || !json::parse(reply->body, doc) ||
      json::read_document(doc, challenge)) {
    return errors::invalid_server_response();
  }
  return json::write(json::to_ordered(challenge));
}

Outcome verify_whatsapp_code(ApiClient& api, const WhatsAppVerification& input) {
  return post_sign_in(api, "auth/whatsapp/verify", json::write(json::to_ordered(json::body_of(input))),
                      kAuthRequestTimeout);
}

CmdResult<void> check_login_input(const LoginInput& input) {
  const auto code_chars = std::count_if(input.access_code.begin(), input.access_code.end(), is_ascii_alnum);
  const std::string_view crm = trim_unicode(input.crm);
  const std::string_view uf = trim_unicode(input.crm_uf);
  const bool crm_ok = !crm.empty() && crm.size() <= 7 && std::all_of(crm.begin(), crm.end(), is_ascii_digit);
  if (code_chars != 8 || !crm_ok || uf.size() != 2) {
    return CommandError("bad_request", "Informe CRM, UF e código de acesso completos.");
  }
  return {};
}

Outcome login_crm(ApiClient& api, const LoginInput& input) {
  if (auto checked = check_login_input(input); !checked) return std::move(checked).error();
  LoginInput sent{std::string(trim_unicode(input.crm)), to_upper_unicode(trim_unicode(input.crm_uf)), {}};
  for (char c : input.access_code) {
    if (c != '-') sent.access_code.push_back(c);
  }
  // The service has always had this body with its keys sorted, not in the record's order.
  return post_sign_in(api, "auth/login-crm", json::write(json::to_value(json::body_of(sent))), std::nullopt);
}

}  // namespace quillora
