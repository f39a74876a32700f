/*
 * Drives the sign-in commands through the dispatcher: asking for a code by WhatsApp or SMS,
 * verifying it, and signing in with a CRM and an access code. The input is checked first, and what
 * is refused there sends no request. What passes becomes a body compared text for text, and the
 * reply is read strictly before it reaches the page or the session. A sign-in replaces the current
 * session only once the new refresh token is stored. Otherwise the new session is revoked at the
 * service and the old one stays.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "session/session_fixture.hpp"
#include "support/answer_shape.hpp"

namespace quillora {
namespace {

using fake::Reply;
using testing::session_reply;
using testing::SessionTest;

// The identifier is in capitals and "extra" is unknown to the host, so the answers below show both
// being put right: a lower-case identifier and just the four known members.
constexpr const char* kChallenge =
    R"({"challenge_id":"67E55044-10B1-426F-9247-BB680E5FE0C8","expires_in_seconds":300,)"
    R"("resend_after_seconds":30,"phone_hint":"+55 •• ••••-1234","extra":{"a":1}})";

TEST_F(SessionTest, CodeRequestBodiesKeepTheirOrderAndLeaveAbsentValuesOut) {
  use_memory_store();
  server_->on("POST", "/auth/whatsapp/request",
              [](const fake::Request&) { return Reply::json(200, kChallenge); });
  server_->on("POST", "/auth/sms/request", [](const fake::Request&) { return Reply::json(200, kChallenge); });
  struct Case {
    std::string command;
    std::string input;
    std::string body;
  };
  // The body has a fixed order: purpose, full_name, crm, crm_uf, phone_e164, whatever the order of
  // the input. A null and a missing value are both left out, but an empty text is sent as "". The
  // input may also be an array, read by position: ["p",null,null,"RJ","+55"] leaves out the name
  // and the CRM. Unknown members such as "other" are dropped.
  const Case cases[] = {
      {"request_whatsapp_code", R"({"phoneE164":"+5511987654321","purpose":"phone_access"})",
       R"({"purpose":"phone_access","phone_e164":"+5511987654321"})"},
      {"request_sms_code", R"({"phoneE164":"11","purpose":"x","fullName":null,"crm":"","other":1})",
       R"({"purpose":"x","crm":"","phone_e164":"11"})"},
      {"request_whatsapp_code",
       R"({"crmUf":"SP","phoneE164":"+55","crm":"123","fullName":"Ana","purpose":"p"})",
       R"({"purpose":"p","full_name":"Ana","crm":"123","crm_uf":"SP","phone_e164":"+55"})"},
      {"request_sms_code", R"(["p",null,null,"RJ","+55"])",
       R"({"purpose":"p","crm_uf":"RJ","phone_e164":"+55"})"},
      // The other four of the eight ways to leave the name, the CRM and its state out.
      {"request_whatsapp_code", R"({"purpose":"p","fullName":"Zé \"Ana\"\\","phoneE164":"+55"})",
       R"({"purpose":"p","full_name":"Zé \"Ana\"\\","phone_e164":"+55"})"},
      {"request_sms_code", R"({"purpose":"p","fullName":"","crm":"9","crmUf":null,"phoneE164":"+55"})",
       R"({"purpose":"p","full_name":"","crm":"9","phone_e164":"+55"})"},
      {"request_whatsapp_code", R"({"purpose":"p","crmUf":"mg","fullName":"Ana","phoneE164":"+55"})",
       R"({"purpose":"p","full_name":"Ana","crm_uf":"mg","phone_e164":"+55"})"},
      {"request_sms_code", R"({"purpose":"p","fullName":null,"crm":"9","crmUf":"","phoneE164":""})",
       R"({"purpose":"p","crm":"9","crm_uf":"","phone_e164":""})"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that at(0) below is the request of this one.
    server_->clear_requests();
    const auto answer = call(c.command, R"({"input":)" + c.input + "}");
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json,
              R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":300,)"
              R"("resend_after_seconds":30,"phone_hint":"+55 •• ••••-1234"})");
    const auto request = server_->requests().at(0);
    EXPECT_EQ(request.body, c.body);
    // Asking for a code takes place before there is a session, so no token goes along.
    EXPECT_EQ(request.header("authorization"), nullptr);
    EXPECT_EQ(request.path, c.command == "request_sms_code" ? "/auth/sms/request" : "/auth/whatsapp/request");
  }
}

TEST_F(SessionTest, CodeRequestArgumentsAreCheckedBeforeSending) {
  use_memory_store();
  // The page receives these texts word for word, so they are part of the interface. They cover a
  // missing input, a missing field, null, a wrong type, a repeated field and an input that is no
  // object.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})",
       "invalid args `input` for command `request_whatsapp_code`: command request_whatsapp_code "
       "missing required key input"},
      {R"({"input":{"purpose":"p"}})",
       "invalid args `input` for command `request_whatsapp_code`: missing field `phoneE164`"},
      {R"({"input":{"purpose":null,"phoneE164":"1"}})",
       "invalid args `input` for command `request_whatsapp_code`: invalid type: null, expected a string"},
      {R"({"input":{"purpose":"p","phoneE164":1}})",
       "invalid args `input` for command `request_whatsapp_code`: invalid type: integer `1`, expected a "
       "string"},
      {R"({"input":{"purpose":"p","purpose":"q","phoneE164":"1"}})",
       "invalid args `input` for command `request_whatsapp_code`: duplicate field `purpose`"},
      {R"({"input":"x"})",
       "invalid args `input` for command `request_whatsapp_code`: invalid type: string \"x\", expected "
       "struct "
       "WhatsAppCodeInput"},
  };
  for (const auto& [args, text] : cases) {
    const auto answer = call("request_whatsapp_code", args);
    EXPECT_FALSE(answer.ok);
    // An argument error is a bare JSON string, unlike the service and store errors, which are
    // objects with a code.
    EXPECT_EQ(answer.json, json::write(nlohmann::json(text))) << args;
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SessionTest, ChallengeRepliesAreReadStrictly) {
  use_memory_store();
  // Refused in turn: a missing phone_hint, an identifier that is no UUID, -1, -0 although it
  // equals zero, 3e2 although it equals 300, 4294967296, which is one past 32 bits, and text after
  // the document.
  const std::pair<int, std::string> refused[] = {
      {200,
       R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":300,"resend_after_seconds":30})"},
      {200, R"({"challenge_id":"nope","expires_in_seconds":300,"resend_after_seconds":30,"phone_hint":"h"})"},
      {200,
       R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":-1,"resend_after_seconds":30,"phone_hint":"h"})"},
      {200,
       R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":300,"resend_after_seconds":-0,"phone_hint":"h"})"},
      {200,
       R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":3e2,"resend_after_seconds":30,"phone_hint":"h"})"},
      {200,
       R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":4294967296,"resend_after_seconds":30,"phone_hint":"h"})"},
      {200, R"(["67e55044-10b1-426f-9247-bb680e5fe0c8",300,30,"h"] x)"},
  };
  for (const auto& [status, body] : refused) {
    server_->on("POST", "/auth/sms/request", [&](const fake::Request&) { return Reply::json(status, body); });
    const auto answer = call("request_sms_code", R"({"input":{"purpose":"p","phoneE164":"1"}})");
    // The command does not say which rule was broken: each of these gives the same error.
    EXPECT_EQ(answer.json, json::write(errors::invalid_server_response().to_json())) << body;
  }
  server_->on("POST", "/auth/sms/request", [](const fake::Request&) {
    // The accepted counterpart: values by position, an identifier without hyphens, and 4294967295,
    // the largest number of 32 bits. The answer still comes out as an object with the hyphens put
    // in.
    return Reply::json(200, R"(["67e5504410b1426f9247bb680e5fe0c8",300,4294967295,"h"])");
  });
  EXPECT_EQ(call("request_sms_code", R"({"input":{"purpose":"p","phoneE164":"1"}})").json,
            R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","expires_in_seconds":300,)"
            R"("resend_after_seconds":4294967295,"phone_hint":"h"})");
  server_->on("POST", "/auth/sms/request", [](const fake::Request&) {
    return Reply::json(429,
                       R"({"error":"too_many_requests","message":"Aguarde para pedir um novo código."})");
  });
  // Begun here so that the refusal has a session it could disturb.
  api().begin_session("current");
  EXPECT_EQ(call("request_sms_code", R"({"input":{"purpose":"p","phoneE164":"1"}})").json,
            R"({"code":"too_many_requests","message":"Aguarde para pedir um novo código.","status":429})");
  EXPECT_EQ(api().access_token()->value, "current") << "a refused code request changes no session";
}

TEST_F(SessionTest, VerificationSignsIn) {
  use_secret_service();
  server_->on("POST", "/auth/whatsapp/verify",
              [](const fake::Request&) { return Reply::json(200, session_reply("a-new", "r-new")); });
  const auto before = api().access_token();
  // The code goes out as typed, with its blanks, for the service to judge. The identifier is read
  // as a UUID and written in its plain form, so the braces and capitals are gone from the request.
  const auto answer =
      call("verify_whatsapp_code",
           R"({"input":{"code":" 12 34 ","challengeId":"{67E55044-10B1-426F-9247-BB680E5FE0C8}"}})");
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json,
            R"({"user":{"id":"u1","fullName":null,"crm":null,"crmUf":null,"rqe":null,"specialty":null,)"
            R"("role":"doctor"},"needsOnboarding":false,"expiresInSeconds":900})");
  EXPECT_EQ(test_support::answer_breaks("verify_whatsapp_code", nlohmann::json::parse(answer.json)),
            std::vector<std::string>{});
  // The page learns who signed in and for how long, but the tokens stay in the host.
  EXPECT_EQ(answer.json.find("a-new"), std::string::npos);
  EXPECT_EQ(server_->requests().at(0).body,
            R"({"challenge_id":"67e55044-10b1-426f-9247-bb680e5fe0c8","code":" 12 34 "})");
  // Both halves of the new session must be in place: the refresh token in the store and the access
  // token in the client.
  EXPECT_EQ(stored(), "r-new");
  EXPECT_EQ(api().access_token()->value, "a-new");
}

TEST_F(SessionTest, VerificationRefusedChangesNothing) {
  use_memory_store();
  // An existing session on both sides, in the store and in the client, so that a change to either
  // would show.
  memory_->set_token("r-old");
  api().begin_session("a-old");
  server_->on("POST", "/auth/whatsapp/verify", [](const fake::Request&) {
    return Reply::json(401, R"({"error":"invalid_code","message":"Código incorreto."})");
  });
  const auto answer = call("verify_whatsapp_code",
                           R"({"input":{"code":"1","challengeId":"67e55044-10b1-426f-9247-bb680e5fe0c8"}})");
  EXPECT_EQ(answer.json, R"({"code":"invalid_code","message":"Código incorreto.","status":401})");
  EXPECT_EQ(api().access_token()->value, "a-old");
  EXPECT_EQ(memory_->token(), "r-old");
  // An identifier that cannot be read as a UUID fails as an argument error, in the bare string
  // form, and not as an answer from the service.
  EXPECT_EQ(call("verify_whatsapp_code", R"({"input":{"code":"1","challengeId":"x"}})").json,
            json::write(nlohmann::json("invalid args `input` for command `verify_whatsapp_code`: invalid "
                                       "value: string \"x\", expected a UUID string")));
}

TEST_F(SessionTest, SessionThatCannotBeKeptIsSignedOutAtTheService) {
  use_memory_store();
  api().begin_session("a-old");
  // Lets the service accept the sign-in while the store refuses to save it. Both ways of signing
  // in must then undo what the service has opened.
  memory_->fail_save = true;
  server_->on("POST", "/auth/whatsapp/verify",
              [](const fake::Request&) { return Reply::json(200, session_reply("a-new", "r-new")); });
  server_->on("POST", "/auth/login-crm",
              [](const fake::Request&) { return Reply::json(200, session_reply("a-crm", "r-crm")); });
  server_->on("POST", "/auth/logout", [](const fake::Request&) { return Reply::json(204, ""); });
  EXPECT_EQ(call("verify_whatsapp_code",
                 R"({"input":{"code":"1","challengeId":"67e55044-10b1-426f-9247-bb680e5fe0c8"}})")
                .json,
            json::write(store_errors::write_failed().to_json()));
  EXPECT_EQ(call("login_crm", R"({"input":{"crm":"123","crmUf":"sp","accessCode":"ABCD-1234"}})").json,
            json::write(store_errors::write_failed().to_json()));
  const auto requests = server_->requests();
  // Two calls for each sign-in: the sign-in itself, then the revocation of the token that could
  // not be kept. That is why the revocations stand at 1 and 3.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].path, "/auth/logout");
  EXPECT_EQ(requests[1].body, R"({"refresh_token":"r-new"})");
  EXPECT_EQ(requests[3].body, R"({"refresh_token":"r-crm"})");
  // The client takes the new access token after the save, so a failed save leaves the old session
  // current.
  EXPECT_EQ(api().access_token()->value, "a-old");
}

TEST_F(SessionTest, CrmInputRules) {
  use_memory_store();
  server_->on("POST", "/auth/login-crm",
              [](const fake::Request&) { return Reply::json(200, session_reply("a", "r")); });
  struct Case {
    std::string crm, uf, code;
    std::optional<std::string> body;  // nothing: refused
  };
  // The CRM is one to seven ASCII digits after white space is trimmed, Unicode kinds included. The
  // state must have two bytes, so "é" passes and "S" does not, and it is sent in capitals. In the
  // access code hyphens are removed and eight ASCII letters or digits are needed: "ABCD 1234" and
  // "ABCD123é4" have eight and go out with their other character, while "ABC-1234" has seven and
  // "ABCDE-1234" nine.
  const Case cases[] = {
      {"12345", "SP", "ABCD-1234", R"({"access_code":"ABCD1234","crm":"12345","crm_uf":"SP"})"},
      {"12345", "SP", "abcd-1234", R"({"access_code":"abcd1234","crm":"12345","crm_uf":"SP"})"},
      {"12345", "SP", "ABCD 1234", R"({"access_code":"ABCD 1234","crm":"12345","crm_uf":"SP"})"},
      {"  12345 ", " sp", "ABCD1234", R"({"access_code":"ABCD1234","crm":"12345","crm_uf":"SP"})"},
      {"\u00A012345\u3000", "rj", "ABCD1234", R"({"access_code":"ABCD1234","crm":"12345","crm_uf":"RJ"})"},
      {"1", "12", "ABCD123é4", R"({"access_code":"ABCD123é4","crm":"1","crm_uf":"12"})"},
      {"1234567", "é", "ABCD1234", R"({"access_code":"ABCD1234","crm":"1234567","crm_uf":"É"})"},
      {"12345678", "SP", "ABCD1234", std::nullopt},
      {"", "SP", "ABCD1234", std::nullopt},
      {"   ", "SP", "ABCD1234", std::nullopt},
      {"12.345", "SP", "ABCD1234", std::nullopt},
      {"1234a", "SP", "ABCD1234", std::nullopt},
      {"١٢٣", "SP", "ABCD1234", std::nullopt},  // Arabic-Indic digits are not digits here
      {"123", "S", "ABCD1234", std::nullopt},
      {"123", "SPA", "ABCD1234", std::nullopt},
      {"123", "SP", "ABC-1234", std::nullopt},
      {"123", "SP", "ABCDE-1234", std::nullopt},
      {"123", "SP", "", std::nullopt},
  };
  for (const auto& c : cases) {
    server_->clear_requests();
    // Built as a JSON value and then written, so blanks and non-ASCII texts in the cases are
    // quoted properly.
    const nlohmann::json args = {{"input", {{"crm", c.crm}, {"crmUf", c.uf}, {"accessCode", c.code}}}};
    const auto answer = call("login_crm", json::write(args));
    if (c.body) {
      EXPECT_TRUE(answer.ok) << c.crm << "/" << c.uf << "/" << c.code << ": " << answer.json;
      ASSERT_EQ(server_->requests().size(), 1u);
      // This body has its keys in alphabetical order, unlike those of the code requests.
      EXPECT_EQ(server_->requests()[0].body, *c.body);
    } else {
      // One message stands for all three fields, so the page is not told which of them was wrong.
      EXPECT_EQ(answer.json,
                R"({"code":"bad_request","message":"Informe CRM, UF e código de acesso completos."})")
          << c.crm << "/" << c.uf << "/" << c.code;
      EXPECT_TRUE(server_->requests().empty());
    }
  }
}

// GTK adopts the desktop's locale; the state must read the same under a Turkish one.
TEST_F(SessionTest, CrmStateIsUpperCasedAlikeInEveryLocale) {
  // Kept as a string, because a later setlocale may overwrite the text its pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // In a Turkish locale a small "i" may become a dotted capital, which would turn "pi" into
  // something other than "PI".
  ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "scripts/setup.sh installs tr_TR.UTF-8";
  use_memory_store();
  server_->on("POST", "/auth/login-crm",
              [](const fake::Request&) { return Reply::json(200, session_reply("a", "r")); });
  // The dotless "ı" and "ß" take two bytes each and so pass the length rule, although the first
  // becomes the single byte "I". The length is therefore checked on the typed text, before the
  // change to capitals.
  const std::pair<const char*, const char*> cases[] = {{"pi", "PI"}, {"ı", "I"}, {"ß", "SS"}};
  for (const auto& [typed, sent] : cases) {
    server_->clear_requests();
    const nlohmann::json args = {{"input", {{"crm", "123"}, {"crmUf", typed}, {"accessCode", "ABCD1234"}}}};
    (void)call("login_crm", json::write(args));
    ASSERT_EQ(server_->requests().size(), 1u) << typed;
    EXPECT_EQ(nlohmann::json::parse(server_->requests()[0].body).at("crm_uf"), sent) << typed;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(SessionTest, SignInStartsANewSessionGeneration) {
  use_memory_store();
  api().begin_session("a-old");
  // Read before the sign-in, since the client's token is replaced by it.
  const auto old_generation = api().access_token()->generation;
  server_->on("POST", "/auth/whatsapp/verify",
              [](const fake::Request&) { return Reply::json(200, session_reply("a-new", "r-new")); });
  ASSERT_TRUE(call("verify_whatsapp_code",
                   R"({"input":{"code":"1","challengeId":"67e55044-10b1-426f-9247-bb680e5fe0c8"}})")
                  .ok);
  // The generation tells sessions apart even when both have a valid token, so work begun under the
  // old one can be recognised.
  EXPECT_NE(api().access_token()->generation, old_generation);
}

}  // namespace
}  // namespace quillora
