// In-memory state of the demo report service, shared by the route files. Everything in here is
// guarded by DemoState::mutex; the helpers below expect the caller to hold it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fake_service/server.hpp"

namespace quillora::fake::demo {

using Clock = std::chrono::steady_clock;

// The README documents this code: every challenge and every CRM accepts it.
inline constexpr std::string_view kDevelopmentCode = "123456";
// CRM access codes are eight characters; every CRM of the demo has this one.
inline constexpr std::string_view kDevelopmentAccessCode = "ABCD1234";
inline constexpr std::chrono::seconds kChallengeLifetime{300};
inline constexpr std::chrono::seconds kResendWait{30};
inline constexpr std::chrono::seconds kAccessLifetime{900};

struct Account {
  std::string id;
  std::optional<std::string> phone_e164, full_name, crm, crm_uf, rqe, specialty;
  bool onboarded = false;
};

struct Challenge {
  std::string phone_e164;
  std::optional<std::string> full_name;
  Clock::time_point expires_at;
};

struct Session {
  std::string account_id;
  std::string access_token;
  Clock::time_point access_expires_at;
};

struct DemoState {
  std::mutex mutex;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };  // tests move time
  std::map<std::string, Account> accounts;                               // by id
  std::map<std::string, Challenge> challenges;                           // by challenge id
  std::map<std::string, Clock::time_point> last_code_request;            // by phone
  std::map<std::string, Session> sessions;                               // by refresh token
  std::map<std::string, std::string> refresh_by_access;                  // access token -> refresh token
  bool live_dictation_text = false;  // the dictation socket's live text (dictation_routes.cpp)
  int report_pages = 1;              // the pages of every report's PDF, issued or copied (report_routes.cpp)
};

std::string random_uuid();
std::string random_token();
// The current UTC time as "2024-05-17T12:00:00Z", and its date alone as "2024-05-17".
std::string utc_now_iso();
std::string utc_today_iso();

Account& create_account(DemoState& state);
Account* find_account_by_phone(DemoState& state, std::string_view phone_e164);
Account* find_account_by_crm(DemoState& state, std::string_view crm, std::string_view crm_uf);
// Drops the account with its sessions.
void forget_account(DemoState& state, const std::string& account_id);

// Issues a token pair for the account and returns the session reply body.
nlohmann::json open_session(DemoState& state, const Account& account);
void revoke_session(DemoState& state, const std::string& refresh_token);
// The account behind the request's "Authorization: Bearer" access token, or nullptr.
Account* authenticate(DemoState& state, const Request& request);

nlohmann::json user_json(const Account& account);

// Route helpers.
Reply json_reply(int status, const nlohmann::json& body);
Reply error_reply(int status, std::string_view code, std::string_view message);
Reply invalid_request();
Reply unauthorized();
Reply no_content();
// The body as a JSON object, or nullopt when it is anything else.
std::optional<nlohmann::json> json_object(const Request& request);
// A string member; nullopt when missing, null or not a string.
std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key);
// Whether every listed member is absent, null or a string.
bool optional_strings(const nlohmann::json& object, std::initializer_list<std::string_view> keys);

using AuthorizedHandler = std::function<Reply(DemoState&, Account&, const Request&)>;
// Locks the state, answers 401 unless the bearer token is valid, then runs the handler under the lock.
Handler authorized(std::shared_ptr<DemoState> state, AuthorizedHandler handler);

}  // namespace quillora::fake::demo
