/*
 * Runs the bootstrap, sign-out, account deletion and session-notice commands through the
 * dispatcher against the service double. The tests compare three things: the JSON answered to the
 * page, the requests the service received, and what is left in the store and the client. Each test
 * first sets up a store, which also creates the server, the state and the dispatcher, so handlers
 * are registered after that. A further fixture covers a session whose rotated token the store
 * could not save: it lives on in memory, is announced to the page, and is revoked at sign-out or
 * at exit.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "session/session_fixture.hpp"
#include "session/session_notices.hpp"
#include "support/answer_shape.hpp"

namespace quillora {
namespace {

using fake::Reply;
using testing::session_reply;
using testing::SessionTest;

constexpr const char* kSignedOut = R"({"status":"loggedOut"})";

// The page's end of its session-notice channel.
class NoticeSink final : public ChannelSink {
 public:
  // The channel number is ignored. Items without a "message" member are passed over, so messages()
  // holds notices alone.
  void deliver(std::uint64_t, std::string item_json) override {
    const auto item = nlohmann::json::parse(item_json);
    std::lock_guard lock(lock_);
    if (item.contains("message")) messages_.push_back(item["message"].value("message", ""));
  }
  // Returns a copy made under the lock, because a delivery may come from another thread while the
  // test reads.
  std::vector<std::string> messages() {
    std::lock_guard lock(lock_);
    return messages_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> messages_;
};

// The calls to "auth/logout", by the token they revoke.
std::vector<std::string> revoked(const fake::Server& server) {
  std::vector<std::string> out;
  for (const auto& r : server.requests()) {
    // Tokens are listed in the order the service received them. A body without one yields an empty
    // text, so the call still shows up in the comparison.
    if (r.path == "/auth/logout") out.push_back(nlohmann::json::parse(r.body).value("refresh_token", ""));
  }
  return out;
}

TEST_F(SessionTest, BootstrapWithoutStoredTokenSendsNothing) {
  use_secret_service();
  const auto answer = call("bootstrap_session");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, kSignedOut);
  // Without a stored token there is nothing to refresh, so being signed out is found without the
  // network.
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(SessionTest, BootstrapResumesTheStoredSession) {
  use_secret_service();
  ASSERT_TRUE(api().store_refresh_token("stored-r").ok());
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    // "x" is a member the host does not know, and the profile fields other than the name and role
    // are missing. The answer drops the first and writes the others as null.
    return Reply::json(200, R"({"access_token":"a2","refresh_token":"r2","expires_in_seconds":900,
      "needs_onboarding":true,"user":{"id":"u1","full_name":"Dra. Ana","role":"doctor","x":1}})");
  });
  const auto answer = call("bootstrap_session");
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json,
            R"({"status":"authenticated","session":{"user":{"id":"u1","fullName":"Dra. Ana","crm":null,)"
            R"("crmUf":null,"rqe":null,"specialty":null,"role":"doctor"},"needsOnboarding":true,)"
            R"("expiresInSeconds":900}})");
  // answer_breaks lists where an answer departs from the expected shape, so an empty list is a
  // pass.
  EXPECT_EQ(test_support::answer_breaks("bootstrap_session", nlohmann::json::parse(answer.json)),
            std::vector<std::string>{});
  EXPECT_EQ(server_->requests().at(0).body, R"({"refresh_token":"stored-r"})");
  // The service rotated the token: r2 has to replace the one just spent, or the next start would
  // present an old token.
  EXPECT_EQ(stored(), "r2");
  EXPECT_EQ(api().access_token()->value, "a2");
}

TEST_F(SessionTest, BootstrapRefusals) {
  struct Case {
    int status;
    std::string body;
    bool ok;
    std::string answer;  // the result, or the error's code
    bool token_kept;
  };
  // The error's code decides, not the status alone. A 401 without a body and a 400 with
  // "unauthorized" both mean signed out and drop the token, while a 401 with "device_revoked" is
  // an error that keeps it, as is a 503.
  const Case cases[] = {
      {401, "", true, kSignedOut, false},
      {400, R"({"error":"unauthorized","message":"Sessão expirada."})", true, kSignedOut, false},
      {401, R"({"error":"device_revoked","message":"Aparelho removido."})", false, "device_revoked", true},
      {503, "", false, "server_error", true},
  };
  use_secret_service();
  for (const auto& c : cases) {
    // Stored anew for each case, since the signed-out cases delete it.
    ASSERT_TRUE(api().store_refresh_token("stored-r").ok());
    server_->on("POST", "/auth/refresh", [&](const fake::Request&) { return Reply::json(c.status, c.body); });
    const auto answer = call("bootstrap_session");
    EXPECT_EQ(answer.ok, c.ok) << c.body;
    if (c.ok) {
      EXPECT_EQ(answer.json, c.answer);
    } else {
      EXPECT_EQ(nlohmann::json::parse(answer.json)["code"], c.answer);
      EXPECT_EQ(nlohmann::json::parse(answer.json)["status"], c.status);
    }
    EXPECT_EQ(stored().has_value(), c.token_kept) << c.body;
  }
}

TEST_F(SessionTest, BootstrapWithServiceUnreachableKeepsTheToken) {
  use_secret_service();
  ASSERT_TRUE(api().store_refresh_token("stored-r").ok());
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    Reply r;
    r.drop_connection = true;
    return r;
  });
  const auto answer = call("bootstrap_session");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, json::write(errors::network().to_json()));
  // A lost connection says nothing about the token, which stays for the next attempt.
  EXPECT_EQ(stored(), "stored-r");
}

TEST_F(SessionTest, BootstrapWithoutSecretService) {
  // Copied into strings before the environment changes, because the pointers from getenv may not
  // outlast unsetenv and setenv.
  const std::string bus =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // A session bus can also be found through the runtime directory, so removing the address is not
  // enough.
  setenv("XDG_RUNTIME_DIR", "/nonexistent-quillora-test", 1);
  auto store = std::make_shared<SecretServiceStore>();
  (void)store->is_available();  // opened now, without a bus
  // The store has already tried to open and keeps that outcome, so the address can be put back
  // before the command runs.
  if (!bus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  use(store);
  const auto answer = call("bootstrap_session");
  // A missing keyring is a status the page can show, not a failed command.
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json,
            R"({"status":"secureStoreUnavailable","message":"O cofre seguro do sistema não está )"
            R"(disponível. No Linux, inicie uma sessão com Secret Service antes de entrar."})");
}

TEST_F(SessionTest, LogoutSignsOutAtTheServiceAndClears) {
  use_secret_service();
  ASSERT_TRUE(api().store_refresh_token("r1").ok());
  api().begin_session("a1");
  server_->on("POST", "/auth/logout", [](const fake::Request&) { return Reply::json(204, ""); });
  const auto answer = call("logout");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(server_->requests().at(0).body, R"({"refresh_token":"r1"})");
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(api().has_session());
  EXPECT_EQ(call("logout").json, "null") << "a second sign-out sends nothing and succeeds";
  // The count is still that of the first sign-out: with the token gone, the second has nothing to
  // revoke.
  EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(SessionTest, LogoutWithServiceUnreachableStillClears) {
  use_secret_service();
  ASSERT_TRUE(api().store_refresh_token("r1").ok());
  api().begin_session("a1");
  server_->on("POST", "/auth/logout", [](const fake::Request&) {
    Reply r;
    r.drop_connection = true;
    return r;
  });
  const auto answer = call("logout");
  // The failure is reported, but the local session is cleared all the same. The order of these two
  // results is what sets this case apart from an unreadable store.
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, json::write(errors::network().to_json()));
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(api().has_session());
}

TEST_F(SessionTest, LogoutWithUnreadableStoreClearsNothing) {
  use_memory_store();
  memory_->set_token("r1");
  api().begin_session("a1");
  memory_->fail_load = true;
  const auto answer = call("logout");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, json::write(store_errors::read_failed().to_json()));
  // The physician sees that signing out failed, and the session is still whole.
  EXPECT_TRUE(api().has_session());
  // stored() takes the value of a load, so loading has to work again before it is called.
  memory_->fail_load = false;
  EXPECT_EQ(stored(), "r1");
  // The failed read stops the command before it removes the token or calls the service.
  EXPECT_EQ(memory_->removes.load(), 0);
  EXPECT_TRUE(server_->requests().empty());
}

class HeldSessionTest : public SessionTest {
 protected:
  // The store comes first because it creates the server the handlers are registered on. The
  // service refuses "a1" and accepts other tokens, so the first request of a session begun with
  // "a1" goes through a refresh to a2 and r2. The handler for "/me" reads the authorization header
  // without a check and needs it to be present.
  void SetUp() override {
    use_memory_store();
    sink_ = std::make_shared<NoticeSink>();
    server_->on("GET", "/me", [](const fake::Request& r) {
      return *r.header("authorization") == "Bearer a1" ? Reply::json(401, "") : Reply::json(200, "{}");
    });
    server_->on("POST", "/auth/refresh",
                [](const fake::Request&) { return Reply::json(200, session_reply("a2", "r2")); });
    server_->on("POST", "/auth/logout", [](const fake::Request&) { return Reply::json(204, ""); });
  }
  void watch() {
    auto doc = std::make_shared<json::Document>();
    ASSERT_TRUE(json::parse(R"({"events":{"__channel__":7}})", *doc));
    // Subscribes the sink through the dispatcher, as the page would. The 7 is just a channel
    // number, which the sink does not look at.
    const bool handled =
        dispatcher_->invoke("watch_session_notices", CommandArgs("watch_session_notices", doc, sink_),
                            Caller{}, [](bool ok, std::string text) { EXPECT_TRUE(ok) << text; });
    ASSERT_TRUE(handled);
  }
  std::shared_ptr<NoticeSink> sink_;
};

// The keyring fails after the service has rotated the token: the request goes on with the new
// session, the page is told once, and the new token is revoked as the physician signs out.
TEST_F(HeldSessionTest, AKeyringThatFailsAfterTheRotationKeepsTheSessionUntilSignOut) {
  memory_->set_token("r1");
  api().begin_session("a1");
  watch();
  // Set before the request, so the save inside the refresh fails. The path is: "a1" gets 401, r1
  // is exchanged for a2 and r2, r2 cannot be stored, and the request is repeated with a2 and
  // succeeds.
  memory_->fail_save = true;
  ASSERT_TRUE(api().request_json(http::Method::Get, "me", nullptr).ok());
  EXPECT_TRUE(api().has_session());
  EXPECT_EQ(sink_->messages(), std::vector<std::string>{std::string(kUnstoredSessionNotice)});
  // a2 is accepted at once, so no second refresh takes place and no second notice is due.
  ASSERT_TRUE(api().request_json(http::Method::Get, "me", nullptr).ok());
  EXPECT_EQ(sink_->messages().size(), 1u) << "told once";

  const auto answer = call("logout");
  EXPECT_EQ(answer.json, "null");
  // The token to revoke is the one held in memory, not r1, which the store still has.
  EXPECT_EQ(revoked(*server_), std::vector<std::string>{"r2"});
  EXPECT_FALSE(api().has_session());
  EXPECT_FALSE(stored().has_value()) << "the dead token the keyring held goes too";
}

// The service refuses the held token later on: the session ends as any refused one, and the
// keyring, which never took it (and still cannot be read), is left alone.
TEST_F(HeldSessionTest, AHeldSessionTheServiceRefusesEndsWithoutTheKeyring) {
  memory_->set_token("r1");
  api().begin_session("a1");
  memory_->fail_save = true;
  ASSERT_TRUE(api().request_json(http::Method::Get, "me", nullptr).ok());
  server_->on("GET", "/me", [](const fake::Request&) { return Reply::json(401, ""); });
  server_->on("POST", "/auth/refresh", [](const fake::Request&) { return Reply::json(401, ""); });
  // Set only now, because the first refresh had to read r1 from the store. From here on the token
  // can come from memory alone.
  memory_->fail_load = true;
  // Taken before the refused request, so that the comparison at the end counts removals caused by
  // it.
  const int removes = memory_->removes;
  EXPECT_EQ(api().request_json(http::Method::Get, "me", nullptr).error().code, "unauthorized");
  EXPECT_FALSE(api().has_session());
  EXPECT_EQ(api().unstored_refresh_token(), std::nullopt);
  EXPECT_EQ(memory_->removes, removes);
}

// Resumed at start with a keyring that then fails: the page, not yet listening, is told as it
// listens; and a session that ends with the program is revoked on the way out.
TEST_F(HeldSessionTest, AHeldSessionIsToldWhenThePageListensAndRevokedAtExit) {
  memory_->set_token("r1");
  // The refresh during bootstrap succeeds at the service but cannot be saved, so r2 stays in the
  // client and the page is still signed in.
  memory_->fail_save = true;
  const auto answer = call("bootstrap_session");
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(api().unstored_refresh_token(), "r2");
  EXPECT_TRUE(sink_->messages().empty());
  // Nobody was listening when the save failed. Subscribing delivers the waiting notice.
  watch();
  EXPECT_EQ(sink_->messages(), std::vector<std::string>{std::string(kUnstoredSessionNotice)});

  revoke_unstored_session(api());
  EXPECT_EQ(revoked(*server_), std::vector<std::string>{"r2"});
  server_->clear_requests();
  // Once the session has been dropped, the same call finds nothing to revoke.
  api().forget_access_token();
  revoke_unstored_session(api());
  EXPECT_TRUE(revoked(*server_).empty()) << "a stored or ended session is not revoked at exit";
}

TEST_F(SessionTest, LogoutAndDeletionCancelDictation) {
  use_memory_store();
  auto signal = std::make_shared<DictationSignal>();
  // The test shares the signal with the state, so it can still read it after the command has let
  // go of the dictation.
  state_->dictation.active = ActiveDictation{Uuid::random_v4(), signal};
  memory_->fail_load = true;  // even when the sign-out itself fails
  (void)call("logout");
  EXPECT_EQ(signal->current(), DictationControl::cancel);

  // A new signal is needed, since the first one already reads cancel.
  auto second = std::make_shared<DictationSignal>();
  state_->dictation.active = ActiveDictation{Uuid::random_v4(), second};
  memory_->fail_load = false;
  memory_->set_token("r1");
  api().begin_session("a1");
  memory_->fail_remove = true;  // the local clearing fails after the service deleted the account
  server_->on("DELETE", "/me/account", [](const fake::Request&) { return Reply::json(204, ""); });
  const auto answer = call("delete_account");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, json::write(store_errors::remove_failed().to_json()));
  EXPECT_EQ(second->current(), DictationControl::cancel);
  // The account no longer exists at the service, so the session ends even though the store could
  // not remove its token.
  EXPECT_FALSE(api().has_session());
}

TEST_F(SessionTest, DeleteAccount) {
  use_secret_service();
  ASSERT_TRUE(api().store_refresh_token("r1").ok());
  api().begin_session("a1");
  server_->on("DELETE", "/me/account", [](const fake::Request&) {
    // The refusal's code, message and issues reach the page together with the status, and the
    // session goes on.
    return Reply::json(403,
                       R"({"error":"forbidden","message":"Conta com laudos pendentes.","issues":["x"]})");
  });
  auto refused = call("delete_account");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.json,
            R"({"code":"forbidden","issues":["x"],"message":"Conta com laudos pendentes.","status":403})");
  EXPECT_TRUE(api().has_session());

  server_->on("DELETE", "/me/account", [](const fake::Request&) { return Reply::json(204, ""); });
  const auto answer = call("delete_account");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
  // The refused attempt is in the list too, so the last entry is the accepted deletion.
  const auto request = server_->requests().back();
  // The service is sent an explicit confirmation in the body, beside the access token in the
  // header.
  EXPECT_EQ(request.body, R"({"confirmation":"delete_account"})");
  EXPECT_EQ(*request.header("authorization"), "Bearer a1");
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(api().has_session());
}

}  // namespace
}  // namespace quillora
