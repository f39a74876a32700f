/*
 * Keeps accounts and login sessions in one DemoState and builds the JSON replies sent by the route
 * files. A session is reachable through two maps, by refresh token and by access token, and the
 * helpers that open, revoke or forget sessions change both together. A bearer request is followed
 * from access token to refresh token to session to account, and ends unauthenticated at the first
 * step that finds nothing. authorized() wraps a handler in that lookup, so the handler receives an
 * account that exists.
 */
#include "demo_state.hpp"

#include <openssl/rand.h>

#include <array>
#include <ctime>
#include <stdexcept>

namespace quillora::fake::demo {
namespace {

template <std::size_t N>
std::array<unsigned char, N> random_bytes() {
  std::array<unsigned char, N> bytes{};
  // RAND_bytes returns 1 only on success. Any other result throws, so the zeroed buffer never
  // becomes an id or a token.
  if (RAND_bytes(bytes.data(), static_cast<int>(N)) != 1) throw std::runtime_error("no randomness");
  return bytes;
}

std::string hex(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // The high half of the byte comes first, so 0x4f gives "4f" and every byte gives exactly two
    // digits.
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0x0f];
  }
  return out;
}

nlohmann::json nullable(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

std::string random_uuid() {
  auto bytes = random_bytes<16>();
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  const std::string h = hex(bytes.data(), bytes.size());
  // The 16 bytes make 32 digits, cut as 8-4-4-4-12. Byte 6 supplies digits 12 and 13, so the third
  // group starts with the version digit 4.
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
         h.substr(20);
}

std::string utc_now_iso() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills the caller's own struct, where gmtime would use a static one shared between
  // threads.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string utc_today_iso() { return utc_now_iso().substr(0, 10); }

std::string random_token() {
  const auto bytes = random_bytes<32>();
  return hex(bytes.data(), bytes.size());
}

Account& create_account(DemoState& state) {
  Account account;
  account.id = random_uuid();
  // The map's pair builds its key before its value, so the id is copied before the account is
  // moved from. The returned reference survives later inserts, because map nodes stay in place.
  auto [it, inserted] = state.accounts.emplace(account.id, std::move(account));
  return it->second;
}

// An unset phone never equals a given one, so accounts without a phone are passed over. The
// pointer holds until that account is erased.
Account* find_account_by_phone(DemoState& state, std::string_view phone_e164) {
  for (auto& [id, account] : state.accounts)
    if (account.phone_e164 == phone_e164) return &account;
  return nullptr;
}

Account* find_account_by_crm(DemoState& state, std::string_view crm, std::string_view crm_uf) {
  for (auto& [id, account] : state.accounts)
    if (account.crm == crm && account.crm_uf == crm_uf) return &account;
  return nullptr;
}

void forget_account(DemoState& state, const std::string& account_id) {
  // The account goes last, so a caller may pass the stored account's own id by reference: it stays
  // readable through the whole loop.
  for (auto it = state.sessions.begin(); it != state.sessions.end();) {
    if (it->second.account_id == account_id) {
      state.refresh_by_access.erase(it->second.access_token);
      it = state.sessions.erase(it);
    } else {
      ++it;
    }
  }
  state.accounts.erase(account_id);
}

nlohmann::json user_json(const Account& account) {
  return {{"id", account.id},
          {"full_name", nullable(account.full_name)},
          {"crm", nullable(account.crm)},
          {"crm_uf", nullable(account.crm_uf)},
          {"rqe", nullable(account.rqe)},
          {"specialty", nullable(account.specialty)},
          {"role", "doctor"}};
}

nlohmann::json open_session(DemoState& state, const Account& account) {
  const std::string access = random_token();
  const std::string refresh = random_token();
  // Expiry counts from state.now(), not the real clock, so tests that move time also age tokens.
  // Other sessions of the same account are left open.
  state.sessions[refresh] = Session{account.id, access, state.now() + kAccessLifetime};
  state.refresh_by_access[access] = refresh;
  return {{"access_token", access},
          {"refresh_token", refresh},
          {"expires_in_seconds", kAccessLifetime.count()},
          {"needs_onboarding", !account.onboarded},
          {"user", user_json(account)}};
}

void revoke_session(DemoState& state, const std::string& refresh_token) {
  const auto it = state.sessions.find(refresh_token);
  // An unknown token is ignored, so revoking the same session twice does no harm.
  if (it == state.sessions.end()) return;
  state.refresh_by_access.erase(it->second.access_token);
  state.sessions.erase(it);
}

Account* authenticate(DemoState& state, const Request& request) {
  const std::string* authorization = request.header("authorization");
  static constexpr std::string_view kScheme = "Bearer ";
  if (!authorization || !authorization->starts_with(kScheme)) return nullptr;
  const auto refresh = state.refresh_by_access.find(authorization->substr(kScheme.size()));
  if (refresh == state.refresh_by_access.end()) return nullptr;
  const auto session = state.sessions.find(refresh->second);
  // The limit itself is already too late: a token issued at second 0 works at 899 and is refused
  // at 900.
  if (session == state.sessions.end() || session->second.access_expires_at <= state.now()) return nullptr;
  const auto account = state.accounts.find(session->second.account_id);
  return account == state.accounts.end() ? nullptr : &account->second;
}

Reply json_reply(int status, const nlohmann::json& body) { return Reply::json(status, body.dump()); }

Reply error_reply(int status, std::string_view code, std::string_view message) {
  return json_reply(status, {{"error", code}, {"message", message}});
}

Reply invalid_request() { return error_reply(400, "invalid_request", "Requisição inválida."); }

Reply unauthorized() { return error_reply(401, "unauthorized", "Entre novamente para continuar."); }

Reply no_content() {
  Reply reply;
  reply.status = 204;
  return reply;
}

std::optional<nlohmann::json> json_object(const Request& request) {
  // With the last argument false, malformed JSON yields a discarded value instead of an exception.
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// string_member gives nullopt both for a missing member and for one of the wrong type. This check
// tells them apart, so a number is refused instead of being read as absent.
bool optional_strings(const nlohmann::json& object, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) {
    const auto it = object.find(key);
    if (it != object.end() && !it->is_null() && !it->is_string()) return false;
  }
  return true;
}

Handler authorized(std::shared_ptr<DemoState> state, AuthorizedHandler handler) {
  return [state = std::move(state), handler = std::move(handler)](const Request& request) {
    // The lock lasts until the handler returns, which keeps the Account reference valid. A handler
    // must not lock the mutex again, since std::mutex is not recursive.
    std::lock_guard lock(state->mutex);
    Account* account = authenticate(*state, request);
    return account ? handler(*state, *account, request) : unauthorized();
  };
}

}  // namespace quillora::fake::demo
