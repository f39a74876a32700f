// The demo service's sign-in flow, end to end over HTTP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "demo_http.hpp"
#include "demo_service.hpp"
#include "demo_state.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

using quillora::fake::testing::Answer;

// gtest builds a new fixture for each test, so each one talks to its own server with its own
// installed demo service. Tests drive it over HTTP and reach into the state only to move the
// clock.
class DemoAuth : public ::testing::Test {
 protected:
  Answer call(const std::string& method, const std::string& path,
              const std::optional<json>& body = std::nullopt, const std::string& access_token = "") {
    const Answer answer =
        quillora::fake::testing::call_json(client_, server_, method, path, body, access_token);
    // call_json gives status 0 when the transfer itself failed, which keeps a broken connection
    // apart from a refusal by the service.
    EXPECT_NE(answer.status, 0) << "no reply";
    return answer;
  }
  Answer post(const std::string& path, const json& body) { return call("POST", path, body); }

  // The channel is part of the path, so "sms" posts to /auth/sms/request.
  Answer request_code(const std::string& phone, const std::string& channel = "whatsapp") {
    return post("/auth/" + channel + "/request",
                {{"purpose", "signup"}, {"full_name", "Dr. João Teste"}, {"phone_e164", phone}});
  }

  // Signs in by phone with the development code and returns the session reply.
  json sign_in_by_phone(const std::string& phone) {
    const auto challenge = request_code(phone);
    EXPECT_EQ(challenge.status, 200) << challenge.body;
    const auto session =
        post("/auth/whatsapp/verify", {{"challenge_id", challenge.body["challenge_id"]}, {"code", "123456"}});
    EXPECT_EQ(session.status, 200) << session.body;
    return session.body;
  }

  // Replaces the clock with one that stands still at the present reading plus `by`. The instant is
  // computed before the old clock is overwritten, and further calls add up: 31 s and then 301 s
  // end 332 s after the first reading.
  void advance_clock(std::chrono::seconds by) {
    std::lock_guard lock(state_->mutex);
    const auto base = state_->now();
    state_->now = [at = base + by] { return at; };
  }

  // Tests compare this with the whole reply, so an additional field or a changed message fails
  // them too.
  static json error(const char* code, const char* message) { return {{"error", code}, {"message", message}}; }

  // Members are built in this order: the server must exist before install_demo_service receives
  // it.
  Server server_;
  std::shared_ptr<DemoState> state_ = install_demo_service(server_);
  quillora::fake::testing::CurlClient client_;
};

TEST_F(DemoAuth, PhoneCodeSignsUpANewDoctor) {
  const auto challenge = request_code("+5511987651234");
  ASSERT_EQ(challenge.status, 200);
  // The form of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(
      std::regex_match(challenge.body["challenge_id"].get<std::string>(),
                       std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(challenge.body["expires_in_seconds"], 300);
  EXPECT_EQ(challenge.body["resend_after_seconds"], 30);
  // Only the country code and the last four digits stay readable.
  EXPECT_EQ(challenge.body["phone_hint"], "+55 •• ••••-1234");

  const json id = challenge.body["challenge_id"];
  // A wrong code does not spend the challenge: the same id succeeds with the right code just
  // below.
  const auto wrong = post("/auth/whatsapp/verify", {{"challenge_id", id}, {"code", "654321"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body, error("invalid_code", "Código incorreto."));

  const auto session = post("/auth/whatsapp/verify", {{"challenge_id", id}, {"code", "123456"}});
  ASSERT_EQ(session.status, 200) << session.body;
  EXPECT_FALSE(session.body["access_token"].get<std::string>().empty());
  EXPECT_FALSE(session.body["refresh_token"].get<std::string>().empty());
  EXPECT_NE(session.body["access_token"], session.body["refresh_token"]);
  EXPECT_EQ(session.body["expires_in_seconds"], 900);
  EXPECT_EQ(session.body["needs_onboarding"], true);
  const json& user = session.body["user"];
  EXPECT_EQ(user["full_name"], "Dr. João Teste");
  // The professional fields are present but null until onboarding, and needs_onboarding is true to
  // match.
  for (const char* key : {"crm", "crm_uf", "rqe", "specialty"}) EXPECT_TRUE(user[key].is_null()) << key;
  EXPECT_EQ(user["role"], "doctor");

  const auto reused = post("/auth/whatsapp/verify", {{"challenge_id", id}, {"code", "123456"}});
  EXPECT_EQ(reused.status, 404) << "a challenge is spent by its first success";
  EXPECT_EQ(reused.body, error("challenge_not_found", "Código expirado. Peça um novo código."));

  // The token works at once, even though onboarding is still pending.
  const auto me = call("GET", "/me", std::nullopt, session.body["access_token"]);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["user"]["id"], user["id"]);
  EXPECT_EQ(me.body["needs_onboarding"], true);
}

TEST_F(DemoAuth, AReturningDoctorNeedsNoOnboarding) {
  // This number belongs to an account that is already complete, so even the first sign-in of the
  // test needs no onboarding. The CRM login below must reach the same user id.
  const json by_phone = sign_in_by_phone("+5511999990000");
  EXPECT_EQ(by_phone["needs_onboarding"], false);
  EXPECT_EQ(by_phone["user"]["crm"], "123456");

  const auto by_crm =
      post("/auth/login-crm", {{"crm", "123456"}, {"crm_uf", "SP"}, {"access_code", "ABCD1234"}});
  ASSERT_EQ(by_crm.status, 200);
  EXPECT_EQ(by_crm.body["user"]["id"], by_phone["user"]["id"]);

  // A CRM not known yet is not refused when the access code is accepted: it opens an account that
  // still needs onboarding.
  const auto fresh =
      post("/auth/login-crm", {{"crm", "98765"}, {"crm_uf", "RJ"}, {"access_code", "ABCD1234"}});
  ASSERT_EQ(fresh.status, 200);
  EXPECT_EQ(fresh.body["needs_onboarding"], true);
  EXPECT_EQ(fresh.body["user"]["crm_uf"], "RJ");

  const auto refused =
      post("/auth/login-crm", {{"crm", "123456"}, {"crm_uf", "SP"}, {"access_code", "000000"}});
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.body, error("invalid_credentials", "CRM ou código de acesso incorretos."));
}

TEST_F(DemoAuth, CodeRequestsAreValidatedAndRateLimitedPerPhone) {
  // In order: no plus sign, a zero after the plus, spaces and a hyphen, seven digits, sixteen
  // digits.
  for (const char* phone :
       {"11987651234", "+0511987651234", "+55 11 98765-1234", "+5511987", "+1234567890123456"}) {
    SCOPED_TRACE(phone);
    const auto answer = request_code(phone);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, error("invalid_phone", "Número de telefone inválido."));
  }
  EXPECT_EQ(post("/auth/sms/request", {{"phone_e164", "+5511987651234"}}).status, 400)
      << "purpose is required";

  EXPECT_EQ(request_code("+12345678", "sms").status, 200) << "8 digits is the shortest valid number";
  // The first request went by SMS and this one goes by WhatsApp, so the wait follows the number
  // and not the channel.
  const auto too_soon = request_code("+12345678", "whatsapp");
  EXPECT_EQ(too_soon.status, 429);
  EXPECT_EQ(too_soon.body, error("too_many_requests", "Aguarde para pedir um novo código."));
  EXPECT_EQ(request_code("+123456789").status, 200) << "the wait is per phone";

  // One second past the 30 that the service announces in resend_after_seconds.
  advance_clock(std::chrono::seconds(31));
  EXPECT_EQ(request_code("+12345678").status, 200);
}

TEST_F(DemoAuth, ChallengesExpire) {
  const auto challenge = request_code("+5511987651234");
  // One second past the 300 of expires_in_seconds. An expired challenge and an unknown id both
  // answer 404.
  advance_clock(std::chrono::seconds(301));
  const auto late =
      post("/auth/whatsapp/verify", {{"challenge_id", challenge.body["challenge_id"]}, {"code", "123456"}});
  EXPECT_EQ(late.status, 404);
  const auto unknown = post("/auth/whatsapp/verify", {{"challenge_id", "nope"}, {"code", "123456"}});
  EXPECT_EQ(unknown.status, 404);
}

TEST_F(DemoAuth, RefreshRotatesBothTokensAndLogoutRevokes) {
  const json first = sign_in_by_phone("+5521912345678");

  const auto rotated = post("/auth/refresh", {{"refresh_token", first["refresh_token"]}});
  ASSERT_EQ(rotated.status, 200);
  EXPECT_NE(rotated.body["access_token"], first["access_token"]);
  EXPECT_NE(rotated.body["refresh_token"], first["refresh_token"]);
  EXPECT_EQ(rotated.body["user"]["id"], first["user"]["id"]);

  const json unauthorized = error("unauthorized", "Entre novamente para continuar.");
  // A refresh token works once: the first refresh replaced it, so sending it again is refused.
  const auto replayed = post("/auth/refresh", {{"refresh_token", first["refresh_token"]}});
  EXPECT_EQ(replayed.status, 401);
  EXPECT_EQ(replayed.body, unauthorized);
  // The old access token ends with the refresh, long before its 900 seconds are up. The replay
  // above does not harm the new session, whose token still works.
  EXPECT_EQ(call("GET", "/me", std::nullopt, first["access_token"]).status, 401);
  EXPECT_EQ(call("GET", "/me", std::nullopt, rotated.body["access_token"]).status, 200);

  // Logout names only the refresh token, yet the access token of the same session stops working as
  // well.
  EXPECT_EQ(post("/auth/logout", {{"refresh_token", rotated.body["refresh_token"]}}).status, 204);
  EXPECT_EQ(post("/auth/refresh", {{"refresh_token", rotated.body["refresh_token"]}}).status, 401);
  EXPECT_EQ(call("GET", "/me", std::nullopt, rotated.body["access_token"]).status, 401);
}

TEST_F(DemoAuth, MeNeedsAValidUnexpiredBearerToken) {
  const json session = sign_in_by_phone("+5531987654321");
  const json unauthorized = error("unauthorized", "Entre novamente para continuar.");
  // For the empty string call_json sends no Authorization header, so the two rounds cover a
  // missing header and an unknown token.
  for (const std::string token : {"", "garbage"}) {
    SCOPED_TRACE(token);
    const auto answer = call("GET", "/me", std::nullopt, token);
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.body, unauthorized);
  }
  // One second past the 900 of expires_in_seconds; the refresh token must outlive the access token
  // for the renewal to work.
  advance_clock(std::chrono::seconds(901));
  EXPECT_EQ(call("GET", "/me", std::nullopt, session["access_token"]).status, 401);
  EXPECT_EQ(post("/auth/refresh", {{"refresh_token", session["refresh_token"]}}).status, 200)
      << "an expired access token is renewed by refresh";
}

TEST_F(DemoAuth, DeletingTheAccountForgetsItsSessions) {
  const json session = sign_in_by_phone("+5541987654321");
  // Authorized by the access token alone; afterwards both tokens of the session are refused.
  EXPECT_EQ(call("DELETE", "/me/account", std::nullopt, session["access_token"]).status, 204);
  EXPECT_EQ(call("GET", "/me", std::nullopt, session["access_token"]).status, 401);
  EXPECT_EQ(post("/auth/refresh", {{"refresh_token", session["refresh_token"]}}).status, 401);

  advance_clock(std::chrono::seconds(31));  // past the resend wait of the first sign-in
  const json again = sign_in_by_phone("+5541987654321");
  // A new id shows that the phone number was freed with the account and now signs up as a new
  // doctor.
  EXPECT_NE(again["user"]["id"], session["user"]["id"]);
  EXPECT_EQ(again["needs_onboarding"], true);
}

}  // namespace
}  // namespace quillora::fake::demo
