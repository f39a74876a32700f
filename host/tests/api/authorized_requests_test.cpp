// The bearer request, its one refresh-and-resend on a 401, and when the session is cleared.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "json/write.hpp"
#include "support/service_fixture.hpp"

namespace quillora {
namespace {

using fake::Reply;
using http::Method;
using testing::ServiceTest;
using testing::session_reply;

// The helpers script the two endpoints these tests turn on. Calling one again within a test
// changes the answer from then on, which is how a later expiry is staged. Their handlers capture
// arguments by value because they run after the helper has returned.
class AuthorizedTest : public ServiceTest {
 protected:
  // GET /me answers 200 to `good_token`, 401 to anything else.
  void me_accepts(std::string good_token) {
    server_->on("GET", "/me", [good_token](const fake::Request& r) {
      // The header is dereferenced unchecked, so a request to this route must carry a bearer
      // token.
      if (*r.header("authorization") == "Bearer " + good_token) return Reply::json(200, R"({"ok":1})");
      return Reply::json(401, "");
    });
  }
  void refresh_answers(int status, std::string body) {
    server_->on("POST", "/auth/refresh",
                [status, body](const fake::Request&) { return Reply::json(status, body); });
  }
  std::size_t refreshes() const { return server_->count("POST", "/auth/refresh"); }
  // Signed out means both halves are gone: the session in memory and the token in the store.
  // Either one left behind gives false.
  bool signed_out() { return !api_->has_session() && !store_->token().has_value(); }
};

// With no session the call fails with the same error as a final 401, and not even a refresh is
// attempted.
TEST_F(AuthorizedTest, NoTokenSendsNothing) {
  auto result = api_->request_json(Method::Get, "me", nullptr);
  EXPECT_EQ(result.error(), errors::unauthorized());
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(AuthorizedTest, ExpiredTokenIsRefreshedOnceAndResent) {
  sign_in("old", "r1");
  me_accepts("new");
  refresh_answers(200, session_reply("new", "r2"));
  auto result = api_->request_json(Method::Get, "me", nullptr);
  ASSERT_TRUE(result.ok()) << result.error().code;
  EXPECT_EQ(json::write(*result), R"({"ok":1})");
  const auto requests = server_->requests();
  // The three are GET /me with "old", the refresh, and GET /me with "new".
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].path, "/auth/refresh");
  EXPECT_EQ(requests[1].body, R"({"refresh_token":"r1"})");
  // The refresh token in the body is the only credential; the expired bearer token is not sent
  // along.
  EXPECT_EQ(requests[1].header("authorization"), nullptr);
  EXPECT_EQ(*requests[2].header("authorization"), "Bearer new");
  EXPECT_EQ(store_->token(), "r2");
  EXPECT_EQ(api_->access_token()->value, "new");
}

TEST_F(AuthorizedTest, ConcurrentRefusalsCostOneRefresh) {
  sign_in("old", "r1");
  me_accepts("new");
  server_->on("POST", "/auth/refresh", [](const fake::Request&) {
    Reply r = Reply::json(200, session_reply("new", "r2"));
    r.delay = std::chrono::milliseconds(200);  // let every other request meet its 401 meanwhile
    return r;
  });
  // The counter is atomic because six threads share it, as they share the one client.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      if (api_->request_json(Method::Get, "me", nullptr).ok()) ++ok;
    });
  }
  for (auto& t : threads) t.join();
  // Threads refused with "old" must wait for the refresh already running and resend with its
  // token. One that starts late sends "new" at once and passes too. A refresh per refusal would
  // push the count below above 1.
  EXPECT_EQ(ok, 6);
  EXPECT_EQ(refreshes(), 1u);
}

TEST_F(AuthorizedTest, RefreshOutcomesAndTheSession) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string code;
    // The status carried by the error. It is empty for the 200 row, where the refresh was accepted
    // but its body is not a full session.
    std::optional<std::uint16_t> status_seen;
    bool cleared;
  };
  // What clears the session is a 401 whose code comes out as "unauthorized", named in the body or
  // assumed when there is no body. A 401 with another code, even an empty one, leaves it, as do a
  // 500 and a reply that cannot be decoded.
  const Case cases[] = {
      {"refused without body", 401, "", "unauthorized", 401, true},
      {"refused with another code", 401, R"({"error":"device_revoked","message":"Removido."})",
       "device_revoked", 401, false},
      {"refused with an empty code", 401, R"({"error":"","message":"Sessão encerrada."})", "", 401, false},
      {"refused naming unauthorized", 401, R"({"error":"unauthorized","message":"Sessão encerrada."})",
       "unauthorized", 401, true},
      {"service failing", 500, "", "server_error", 500, false},
      {"undecodable session", 200, R"({"access_token":"a"})", "invalid_server_response", std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty log and a new session, since the case before may have cleared
    // its own or left it behind.
    server_->clear_requests();
    sign_in("old", "r1");
    me_accepts("new");
    refresh_answers(c.status, c.body);
    auto result = api_->request_json(Method::Get, "me", nullptr);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().status, c.status_seen) << c.name;
    EXPECT_EQ(signed_out(), c.cleared) << c.name;
    EXPECT_EQ(server_->count("GET", "/me"), 1u) << c.name << ": no resend after a failed refresh";
  }
}

TEST_F(AuthorizedTest, NoStoredRefreshTokenClearsTheSession) {
  // Unlike sign_in(), begin_session() stores no refresh token. The 401 then finds nothing to
  // refresh with, so the session ends without a call to /auth/refresh.
  api_->begin_session("old");
  me_accepts("new");
  EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error(), errors::unauthorized());
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_FALSE(api_->has_session());
}

TEST_F(AuthorizedTest, UnreadableStoreLeavesTheSession) {
  sign_in("old", "r1");
  me_accepts("new");
  // A store that cannot be read is not an empty one: the token may still be there. The caller
  // therefore gets the store's error and the session stays.
  store_->fail_load = true;
  EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error(), store_errors::read_failed());
  EXPECT_TRUE(api_->has_session());
}

// The service has rotated the token and the old one is dead: a keyring that cannot take the new
// one keeps the session (and the review on screen) for this run, from memory, told once.
TEST_F(AuthorizedTest, NewTokenTheKeyringCannotTakeKeepsTheSessionForThisRun) {
  std::atomic<int> told{0};
  api_->on_unstored_session([&] { ++told; });
  sign_in("old", "r1");
  me_accepts("new");
  refresh_answers(200, session_reply("new", "r2"));
  // Saving starts to fail only after sign_in() has put r1 in the store, so the first save affected
  // is that of r2.
  store_->fail_save = true;
  auto first = api_->request_json(Method::Get, "me", nullptr);
  ASSERT_TRUE(first.ok()) << first.error().code;
  EXPECT_EQ(api_->access_token()->value, "new");
  EXPECT_EQ(api_->unstored_refresh_token(), "r2");
  // The store still holds the spent r1, so from here on the refresh token must come from memory.
  EXPECT_EQ(store_->token(), "r1");
  EXPECT_EQ(told, 1);

  // The next expiry refreshes from memory and leaves the keyring alone.
  const int saves = store_->saves;
  // Accepting only "newer" makes "new" expire and forces a second refresh. The count of saves was
  // taken just before, so an equal count below means no further save was made.
  me_accepts("newer");
  refresh_answers(200, session_reply("newer", "r3"));
  ASSERT_TRUE(api_->request_json(Method::Get, "me", nullptr).ok());
  const auto requests = server_->requests();
  std::vector<std::string> refreshed;
  for (const auto& r : requests) {
    if (r.path == "/auth/refresh") refreshed.push_back(r.body);
  }
  // The second refresh sends r2 from memory; reading the store again would have sent r1 twice.
  EXPECT_EQ(refreshed, (std::vector<std::string>{R"({"refresh_token":"r1"})", R"({"refresh_token":"r2"})"}));
  EXPECT_EQ(api_->unstored_refresh_token(), "r3");
  EXPECT_EQ(store_->saves, saves);
  EXPECT_EQ(told, 1) << "told once";

  // Its end takes it away; the next session starts stored.
  (void)api_->clear_session();
  EXPECT_EQ(api_->unstored_refresh_token(), std::nullopt);
}

// Another copy of the program (or an earlier run) rotated the token after this one read it: the
// refused refresh reads the keyring again and tries what it holds now, once.
TEST_F(AuthorizedTest, ARefusedRefreshTriesTheTokenTheKeyringHoldsNow) {
  sign_in("old", "r1");
  me_accepts("new");
  // The handler plays the other copy of the program: it changes the store while the refresh with
  // r1 is under way, after the client has read r1. The client then finds "r2-theirs", sends it and
  // receives r3.
  server_->on("POST", "/auth/refresh", [this](const fake::Request& r) {
    if (r.body == R"({"refresh_token":"r1"})") {
      store_->set_token("r2-theirs");
      return Reply::json(401, "");
    }
    if (r.body == R"({"refresh_token":"r2-theirs"})") return Reply::json(200, session_reply("new", "r3"));
    return Reply::json(401, "");
  });
  auto result = api_->request_json(Method::Get, "me", nullptr);
  ASSERT_TRUE(result.ok()) << result.error().code;
  EXPECT_EQ(refreshes(), 2u);
  EXPECT_EQ(store_->token(), "r3");
  EXPECT_EQ(api_->access_token()->value, "new");
}

// Refused twice, the session ends, but a token stored since by another copy stays: only the
// token that was refused may be deleted. Without another token there is no second try.
TEST_F(AuthorizedTest, ARefusedSessionNeverDeletesAnotherCopysToken) {
  struct Case {
    const char* name;
    std::vector<std::string> stored_by_another;  // before each refusal's answer
    std::size_t refreshes;
    std::optional<std::string> left;
  };
  // In the last case r1 is sent and r2 stored, then r2 is sent and r3 stored. Both are refused,
  // there is no third try, and r3 stays because it was never sent. In the middle case the store
  // still holds the refused r2, so it is deleted.
  const Case cases[] = {
      {"no other copy", {}, 1, std::nullopt},
      {"rotated once, refused too", {"r2"}, 2, std::nullopt},
      {"rotated again meanwhile", {"r2", "r3"}, 2, "r3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->clear_requests();
    sign_in("old", "r1");
    me_accepts("new");
    // The position is held through a shared pointer so that it advances across calls, even if the
    // handler itself is copied.
    auto next = std::make_shared<std::size_t>(0);
    server_->on("POST", "/auth/refresh", [this, c, next](const fake::Request&) {
      // Once the list is used up the store is left alone, so the client finds the token it has
      // just sent.
      if (*next < c.stored_by_another.size()) store_->set_token(c.stored_by_another[(*next)++]);
      return Reply::json(401, "");
    });
    EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error().code, "unauthorized");
    EXPECT_EQ(refreshes(), c.refreshes);
    EXPECT_FALSE(api_->has_session());
    EXPECT_EQ(store_->token(), c.left);
  }
}

TEST_F(AuthorizedTest, ResendRefusedAgainClearsTheSession) {
  sign_in("old", "r1");
  // No refresh hands out "never", so the resend with "new" is refused as well. That second 401
  // ends the session without another refresh, and the freshly stored r2 goes with it.
  me_accepts("never");
  refresh_answers(200, session_reply("new", "r2"));
  EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error(), errors::unauthorized());
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_TRUE(signed_out());
}

TEST_F(AuthorizedTest, ClearingThatFailsIsReported) {
  sign_in("old", "r1");
  me_accepts("never");
  refresh_answers(200, session_reply("new", "r2"));
  store_->fail_remove = true;
  // The store's error takes the place of unauthorized, which tells the caller that the refresh
  // token may still be stored.
  EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error(), store_errors::remove_failed());
  EXPECT_FALSE(api_->has_session()) << "the token in memory goes first";
}

TEST_F(AuthorizedTest, RefusalAfterSignOutNeitherRefreshesNorClears) {
  sign_in("old", "r1");
  server_->on("GET", "/me", [this](const fake::Request&) {
    (void)api_->clear_session();  // the physician signs out while the request is on the wire
    // A foreign token is planted so that a mistaken refresh or removal would show. The 401 belongs
    // to a session that has already ended and must not touch what came after it.
    store_->set_token("someone-else");
    return Reply::json(401, "");
  });
  EXPECT_EQ(api_->request_json(Method::Get, "me", nullptr).error(), errors::unauthorized());
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_EQ(store_->token(), "someone-else");
}

TEST_F(AuthorizedTest, RequestOfAnEndedSessionIsNotResentWithTheNextOne) {
  sign_in("first", "r1");
  std::atomic<int> calls{0};
  server_->on("DELETE", "/me/account", [&](const fake::Request&) {
    // Only the first call changes the session; a resend would get a plain 401 and raise the count
    // to 2.
    if (calls++ == 0) {
      // Another physician signs in while this slow request of the first one is on the wire.
      api_->begin_session("second");
      store_->set_token("r-second");
    }
    return Reply::json(401, "");
  });
  // Resent with the token "second", this DELETE would act on the account of the person who signed
  // in meanwhile.
  auto reply = api_->send_authorized(Method::Delete, "me/account", nullptr);
  EXPECT_EQ(reply.error(), errors::unauthorized());
  EXPECT_EQ(calls, 1) << "never resent with the second session's token";
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_EQ(api_->access_token()->value, "second");
  EXPECT_EQ(store_->token(), "r-second");
}

TEST_F(AuthorizedTest, MultipartIsBuiltAgainForTheResend) {
  sign_in("old", "r1");
  refresh_answers(200, session_reply("new", "r2"));
  server_->on("POST", "/process-worksheet", [](const fake::Request& r) {
    if (*r.header("authorization") != "Bearer new") return Reply::json(401, "");
    // The raw string ends after the colon, so three parts give {"parts":3}.
    return Reply::json(200, R"({"parts":)" + std::to_string(r.parts.size()) + "}");
  });
  // The length 8 is explicit because the content ends in a NUL byte; without it the string would
  // stop at 7 bytes and the comparison of contents below would not cover the NUL.
  const std::vector<StagedFile> files = {{std::string("\xFF\xD8 jpeg\0", 8), "exame.jpg", "image/jpeg"},
                                         {"%PDF-1.7", "laudo \"1\".pdf", "application/pdf"}};
  auto result = api_->send_multipart_authorized(files, "process-worksheet", "context", R"({"a":1})");
  ASSERT_TRUE(result.ok()) << result.error().code;
  EXPECT_EQ(json::write(*result), R"({"parts":3})");

  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  // Each build of the form has its own boundary, so differing content types show that the body was
  // made anew and not replayed. The request between them is the refresh.
  EXPECT_NE(*requests[0].header("content-type"), *requests[2].header("content-type"));
  const auto& parts = requests[2].parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "image");
  EXPECT_EQ(parts[0].file_name, "exame.jpg");
  EXPECT_EQ(parts[0].content_type, "image/jpeg");
  EXPECT_EQ(parts[0].content, files[0].bytes);
  // The quotes are percent-encoded, since a bare one would end the quoted file name in the part's
  // header.
  EXPECT_EQ(parts[1].file_name, "laudo %221%22.pdf");
  EXPECT_EQ(parts[2].name, "context");
  EXPECT_EQ(parts[2].file_name, std::nullopt);
  EXPECT_EQ(parts[2].content, R"({"a":1})");
}

TEST_F(AuthorizedTest, MultipartFieldRules) {
  sign_in();
  server_->on("POST", "/up",
              [](const fake::Request& r) { return Reply::json(200, std::to_string(r.parts.size())); });
  const std::vector<StagedFile> one = {{"x", "a.jpg", "image/jpeg"}};
  // An empty field name leaves the field out, giving one part. A named field is sent even when its
  // value is empty, giving two.
  EXPECT_EQ(json::write(*api_->send_multipart_authorized(one, "up", "", "")), "1");
  EXPECT_EQ(json::write(*api_->send_multipart_authorized(one, "up", "report_kind", "")), "2");
  // A line break in the content type would start another header line inside the part, so the file
  // is refused before sending and the count below stays at 2.
  const std::vector<StagedFile> bad = {{"x", "a.jpg", "image/jpeg\r\nX: y"}};
  auto refused = api_->send_multipart_authorized(bad, "up", "", "");
  EXPECT_EQ(refused.error(), CommandError("invalid_file", "O arquivo preparado é inválido."));
  EXPECT_EQ(server_->count("POST", "/up"), 2u);
}

TEST_F(AuthorizedTest, SignOutRequest) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> code;
  };
  // Any success status ends the sign-out well and its body is not decoded, so "not json" does no
  // harm at 200.
  const Case cases[] = {{204, "", std::nullopt},
                        {200, "not json", std::nullopt},
                        {401, "", "unauthorized"},
                        {500, R"({"error":"logout_failed","message":"Falhou."})", "logout_failed"}};
  for (const auto& c : cases) {
    server_->on("POST", "/auth/logout", [&](const fake::Request&) { return Reply::json(c.status, c.body); });
    // No session is begun in this test: logout() works from the token it is given.
    auto result = api_->logout("r-9");
    EXPECT_EQ(result.ok() ? std::nullopt : std::optional(result.error().code), c.code) << c.status;
  }
  // The log is not cleared between cases, so this is the request of the first one.
  const auto r = server_->requests().at(0);
  EXPECT_EQ(r.body, R"({"refresh_token":"r-9"})");
  EXPECT_EQ(r.header("authorization"), nullptr);
}

}  // namespace
}  // namespace quillora
