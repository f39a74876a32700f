// Sign-in: code by WhatsApp or SMS, CRM with access code, token refresh and logout.
#include <regex>

#include "routes.hpp"

namespace quillora::fake::demo {
namespace {

// A plus sign, a first digit from 1 to 9 and 7 to 14 more digits, so 8 to 15 digits in all. The
// pattern is static and is compiled once, at the first call.
bool valid_phone(const std::string& phone) {
  static const std::regex kE164(R"(^\+[1-9][0-9]{7,14}$)");
  return std::regex_match(phone, kE164);
}

std::string phone_hint(const std::string& phone) {
  // Needs at least four characters, or the subtraction wraps and substr throws. request_code calls
  // this only after valid_phone, which guarantees nine.
  const std::string last4 = phone.substr(phone.size() - 4);
  // A +55 number ending in 1234 becomes "+55 •• ••••-1234"; for others the country code is masked
  // as well.
  return (phone.starts_with("+55") ? "+55 •• ••••-" : "+•• •• ••••-") + last4;
}

Reply request_code(DemoState& state, const Request& request) {
  const auto body = json_object(request);
  // purpose must be there, but its value changes nothing in this handler.
  if (!body || !string_member(*body, "purpose") ||
      !optional_strings(*body, {"full_name", "crm", "crm_uf", "phone_e164"}))
    return invalid_request();
  const auto phone = string_member(*body, "phone_e164");
  if (!phone || !valid_phone(*phone))
    return error_reply(400, "invalid_phone", "Número de telefone inválido.");

  // Held to the end of the handler, so that testing the last request time and replacing it are one
  // step for concurrent requests.
  std::lock_guard lock(state.mutex);
  const auto now = state.now();
  // A refused request does not restart the wait, because the time is stored only after this test.
  // A request exactly kResendWait later is accepted.
  if (const auto last = state.last_code_request.find(*phone);
      last != state.last_code_request.end() && now - last->second < kResendWait)
    return error_reply(429, "too_many_requests", "Aguarde para pedir um novo código.");
  state.last_code_request[*phone] = now;

  const std::string id = random_uuid();
  // The name travels in the challenge because the account, if the phone has none, is made only in
  // verify_code. An earlier challenge for the same phone is left in place under its own id.
  state.challenges[id] = Challenge{*phone, string_member(*body, "full_name"), now + kChallengeLifetime};
  return json_reply(200, {{"challenge_id", id},
                          {"expires_in_seconds", kChallengeLifetime.count()},
                          {"resend_after_seconds", kResendWait.count()},
                          {"phone_hint", phone_hint(*phone)}});
}

Reply verify_code(DemoState& state, const Request& request) {
  const auto body = json_object(request);
  const auto challenge_id = body ? string_member(*body, "challenge_id") : std::nullopt;
  const auto code = body ? string_member(*body, "code") : std::nullopt;
  if (!challenge_id || !code) return invalid_request();

  std::lock_guard lock(state.mutex);
  const auto challenge = state.challenges.find(*challenge_id);
  // A challenge whose expiry equals the present moment is already expired. Unknown and expired ids
  // get the same answer, and an expired entry is removed when it is tried.
  if (challenge == state.challenges.end() || challenge->second.expires_at <= state.now()) {
    if (challenge != state.challenges.end()) state.challenges.erase(challenge);
    return error_reply(404, "challenge_not_found", "Código expirado. Peça um novo código.");
  }
  // A wrong code leaves the challenge in place, so the doctor can try again until it expires.
  if (*code != kDevelopmentCode) return error_reply(400, "invalid_code", "Código incorreto.");

  // Copied because the erase destroys the entry that the iterator points to. Erasing it makes each
  // challenge good for one sign-in.
  const Challenge used = challenge->second;
  state.challenges.erase(challenge);
  Account* account = find_account_by_phone(state, used.phone_e164);
  // The name from the challenge goes only into a new account; an existing one keeps its own.
  if (!account) {
    account = &create_account(state);
    account->phone_e164 = used.phone_e164;
    account->full_name = used.full_name;
  }
  return json_reply(200, open_session(state, *account));
}

Reply login_crm(DemoState& state, const Request& request) {
  const auto body = json_object(request);
  const auto crm = body ? string_member(*body, "crm") : std::nullopt;
  const auto crm_uf = body ? string_member(*body, "crm_uf") : std::nullopt;
  const auto access_code = body ? string_member(*body, "access_code") : std::nullopt;
  if (!crm || !crm_uf || !access_code) return invalid_request();
  // Compares with a constant and touches no shared state, so it can run before the lock is taken.
  if (*access_code != kDevelopmentAccessCode)
    return error_reply(401, "invalid_credentials", "CRM ou código de acesso incorretos.");

  std::lock_guard lock(state.mutex);
  Account* account = find_account_by_crm(state, *crm, *crm_uf);
  // An unknown CRM is not refused: with the right access code it gets a new account carrying the
  // CRM and its state.
  if (!account) {
    account = &create_account(state);
    account->crm = *crm;
    account->crm_uf = *crm_uf;
  }
  return json_reply(200, open_session(state, *account));
}

Reply refresh(DemoState& state, const Request& request) {
  const auto body = json_object(request);
  const auto token = body ? string_member(*body, "refresh_token") : std::nullopt;
  if (!token) return invalid_request();

  std::lock_guard lock(state.mutex);
  const auto session = state.sessions.find(*token);
  if (session == state.sessions.end()) return unauthorized();
  // The account is looked up before the revoke because `session` may no longer be valid after it.
  const auto account = state.accounts.find(session->second.account_id);
  // Revoked before the account is checked, so a token whose account is gone is given up as well.
  // On success the client must go on with the tokens of the new session.
  revoke_session(state, *token);
  if (account == state.accounts.end()) return unauthorized();
  return json_reply(200, open_session(state, account->second));
}

Reply logout(DemoState& state, const Request& request) {
  const auto body = json_object(request);
  const auto token = body ? string_member(*body, "refresh_token") : std::nullopt;
  if (!token) return invalid_request();

  std::lock_guard lock(state.mutex);
  // The answer does not depend on whether the token was known, so a client can repeat a logout.
  revoke_session(state, *token);
  return no_content();
}

// Handlers share the state with the server, so it lives as long as either of them.
Handler with_state(const std::shared_ptr<DemoState>& state, Reply (*route)(DemoState&, const Request&)) {
  return [state, route](const Request& request) { return route(*state, request); };
}

}  // namespace

void add_auth_routes(Server& server, std::shared_ptr<DemoState> state) {
  // Both channels run one handler over the same last_code_request, so a code asked for by WhatsApp
  // also makes an SMS request to that phone wait.
  server.on("POST", "/auth/whatsapp/request", with_state(state, request_code));
  server.on("POST", "/auth/sms/request", with_state(state, request_code));
  // Challenges from either channel are verified here.
  server.on("POST", "/auth/whatsapp/verify", with_state(state, verify_code));
  server.on("POST", "/auth/login-crm", with_state(state, login_crm));
  server.on("POST", "/auth/refresh", with_state(state, refresh));
  server.on("POST", "/auth/logout", with_state(state, logout));
}

}  // namespace quillora::fake::demo
