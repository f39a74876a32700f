// The clinic logo: the pick into the staged-logo store, the upload with its own refresh and
// resend, the download's type and size bounds, and the deletion.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "account/account_fixture.hpp"
#include "images/data_url.hpp"
#include "images/image_fixtures.hpp"
#include "logo/prepare_logo.hpp"
#include "support/answer_shape.hpp"

namespace quillora::testing {
namespace {

// Follows a clinic logo from the file dialog into the staged store, up to the service, and back
// down as a data URL. A scripted dialog supplies paths in a temporary directory, pick_clinic_logo
// stages the prepared picture under an id, and upload_clinic_logo takes that id and removes the
// logo after a success. The fixture's state, session and token store are shared between these
// steps, so the tests look at them directly as well as at the answers. Sign-in may come before or
// after a pick, but must precede an upload or a download.
constexpr const char* kPickFailed =
    R"({"code":"invalid_file","message":"Não foi possível preparar essa logomarca."})";
constexpr const char* kNotStaged =
    R"({"code":"staged_file_not_found","message":"Selecione a logomarca novamente."})";
constexpr const char* kUnauthorized =
    R"({"code":"unauthorized","message":"Entre novamente para continuar."})";
constexpr const char* kBadLogo = R"({"code":"invalid_file","message":"A logo da clínica é inválida."})";

// Stands in for the system dialogs. Answers are handed out in the order they were queued, and an
// empty queue acts as a cancelled dialog, so an unexpected pick does not block. The mutex lets a
// command on another thread ask while the test queues or reads.
class ScriptedDialogs final : public FileDialogs {
 public:
  void answer(std::optional<std::vector<std::string>> paths) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(paths));
  }
  std::vector<OpenDialogOptions> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  // The options are recorded before the queue is looked at, so a request that gets no answer still
  // appears in asked().
  std::optional<std::vector<std::string>> pick_files(const OpenDialogOptions& options) override {
    std::lock_guard lock(mutex_);
    asked_.push_back(options);
    if (answers_.empty()) return std::nullopt;
    auto next = std::move(answers_.front());
    answers_.pop_front();
    return next;
  }
  // A save dialog is answered as cancelled; the logo tests script none.
  std::optional<std::string> pick_save_path(const SaveDialogOptions&) override { return std::nullopt; }

 private:
  std::mutex mutex_;
  std::deque<std::optional<std::vector<std::string>>> answers_;
  std::vector<OpenDialogOptions> asked_;
};

class AccountClinicLogo : public AccountTest {
 protected:
  // The base set-up comes first because state_ is used right after it. Replacing the dialogs here
  // keeps every pick in the tests away from a real window.
  void SetUp() override {
    AccountTest::SetUp();
    state_->dialogs = dialogs_;
    // A writable array, not a pointer to a literal, because mkdtemp writes the final name over the
    // X characters in place.
    char pattern[] = "/tmp/quillora-logo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // The directory is removed after the base has been torn down, so the files are still there for
  // as long as the fixture runs.
  void TearDown() override {
    AccountTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  std::string write_file(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before the path is handed to a command.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file of this many zero bytes, without writing them.
  std::string sparse_file(const std::string& name, off_t size) {
    const std::string path = dir_ + "/" + name;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
  }
  // A small half-transparent picture, 40 by 30; the preview test expects the same width and height
  // back.
  static std::string logo_png() {
    return encode_test_png(solid_image(40, 30, PixelLayout::rgba8, {10, 20, 30, 128}));
  }

  // Picks a fresh logo; its identifier.
  std::string pick_logo() {
    // The answer is queued before the command runs, or the dialog would count as cancelled and no
    // id would come back.
    dialogs_->answer(std::vector<std::string>{write_file("logo.png", logo_png())});
    const Answer answer = call("pick_clinic_logo");
    EXPECT_TRUE(answer.ok) << answer.json;
    return nlohmann::json::parse(answer.json).value("id", "");
  }
  Answer upload(const std::string& id) { return call("upload_clinic_logo", R"({"id":")" + id + R"("})"); }
  // Counts requests, not successes, so a resend after a 401 makes it 2.
  std::size_t uploads() { return server_->count("POST", "/me/clinic/logo"); }
  // Looks without taking: copy leaves the logo in the store. The id must be a valid UUID, because
  // the parse result is dereferenced unchecked.
  bool staged(const std::string& id) { return state_->staged_logos.copy(*Uuid::parse(id)).has_value(); }

  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::string dir_;
};

TEST_F(AccountClinicLogo, APickedLogoIsPreparedStagedAndPreviewed) {
  dialogs_->answer(std::vector<std::string>{write_file("minha logo.png", logo_png())});
  const Answer answer = call("pick_clinic_logo");
  ASSERT_TRUE(answer.ok) << answer.json;
  // Parsed as ordered_json so that the keys keep the order in which they were written; plain json
  // would sort them and hide a change of order.
  const auto view = nlohmann::ordered_json::parse(answer.json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : view.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "fileName", "outputBytes", "width", "height", "previewDataUrl"}));
  EXPECT_EQ(test_support::answer_breaks("pick_clinic_logo", nlohmann::json::parse(answer.json)),
            std::vector<std::string>{});

  const auto id = Uuid::parse(view["id"].get<std::string>());
  ASSERT_TRUE(id);
  // The id must already be in canonical form, since parsing it and writing it again gives the same
  // text.
  EXPECT_EQ(view["id"], id->to_string());
  const auto logo = state_->staged_logos.copy(*id);
  ASSERT_TRUE(logo);
  // The picked file was "minha logo.png", so the user's own file name is neither staged nor shown.
  EXPECT_EQ(logo->file_name, "logo.png");
  EXPECT_EQ(logo->mime, "image/png");
  EXPECT_EQ(view["fileName"], "logo.png");
  // Size and preview describe the prepared bytes in the store, the ones an upload sends, not the
  // file that was picked.
  EXPECT_EQ(view["outputBytes"], logo->bytes.size());
  EXPECT_EQ(view["width"], 40);
  EXPECT_EQ(view["height"], 30);
  EXPECT_EQ(view["previewDataUrl"], images::data_url("image/png", logo->bytes));

  const auto asked = dialogs_->asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Selecionar logomarca da clínica");
  EXPECT_FALSE(asked[0].multiple);
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(asked[0].filters[0].name, "Imagens compatíveis");
  EXPECT_EQ(asked[0].filters[0].extensions, (std::vector<std::string>{"jpg", "jpeg", "png", "webp"}));
  // The test never signs in, so picking needs neither a session nor the service.
  EXPECT_TRUE(nothing_sent());
}

TEST_F(AccountClinicLogo, PicksThatPrepareNothingLeaveTheStagedLogoInPlace) {
  sign_in();
  const std::string staged_id = pick_logo();
  struct Case {
    std::string label;
    std::optional<std::vector<std::string>> paths;
    std::string answer;
  };
  // The size limit includes its end: 20 * 1024 * 1024 = 20971520 bytes is let through to the
  // preparation, and 20971521 is refused with the size message. Cancelling and an empty selection
  // are not errors and answer null, while a path that cannot be read as a file gives the general
  // pick error.
  const std::vector<Case> cases = {
      {"cancelled", std::nullopt, "null"},
      {"no file", std::vector<std::string>{}, "null"},
      {"empty file", std::vector<std::string>{write_file("empty.png", "")}, kPickFailed},
      {"one byte over 20 MiB", std::vector<std::string>{sparse_file("big.png", 20971521)},
       R"({"code":"invalid_file","message":"A logomarca escolhida excede 20 MB. Escolha uma imagem menor."})"},
      // Exactly 20 MiB is read and handed to the preparation, which finds no picture in it.
      {"exactly 20 MiB", std::vector<std::string>{sparse_file("max.png", 20971520)},
       R"({"code":"unsupported_file","message":"Use uma logomarca JPEG, PNG ou WebP. SVG não é aceito por segurança."})"},
      {"missing file", std::vector<std::string>{dir_ + "/gone.png"}, kPickFailed},
      {"a folder", std::vector<std::string>{dir_}, kPickFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dialogs_->answer(c.paths);
    const Answer answer = call("pick_clinic_logo");
    // Of the answers in the table, null is the one success.
    EXPECT_EQ(answer.ok, c.answer == "null");
    EXPECT_EQ(answer.json, c.answer);
    // Still one entry after every case: the failed pick added nothing and did not drop the earlier
    // logo.
    EXPECT_EQ(state_->staged_logos.size(), 1u);
  }
  // The size alone would not tell which logo survived, so the first id is uploaded to prove it is
  // the original.
  EXPECT_TRUE(upload(staged_id).ok);
}

// A new pick replaces the staged logo, so the first id is unknown by the time it is uploaded and
// nothing is sent for it. A successful upload empties the store, which makes a repeat with the
// second id fail in the same way, leaving the count at 1.
TEST_F(AccountClinicLogo, OnlyTheLogoPickedLastCanBeUploadedAndOnlyOnce) {
  sign_in();
  server_->on("POST", "/me/clinic/logo", [](const fake::Request&) {
    return fake::Reply::json(200, R"({"name":"Clínica","has_logo":true,"id":"c1"})");
  });
  const std::string first = pick_logo();
  const std::string second = pick_logo();
  EXPECT_EQ(upload(first).json, kNotStaged);
  EXPECT_EQ(uploads(), 0u);

  const Answer answer = upload(second);
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, R"({"has_logo":true,"id":"c1","name":"Clínica"})");
  EXPECT_FALSE(staged(second));
  EXPECT_EQ(upload(second).json, kNotStaged);
  EXPECT_EQ(uploads(), 1u);
}

TEST_F(AccountClinicLogo, TheUploadIsOneMultipartPartNamedLogo) {
  sign_in();
  const std::string id = pick_logo();
  // Copied before the upload, because success removes the logo and there would be nothing left to
  // compare with the part that was sent.
  const auto logo = state_->staged_logos.copy(*Uuid::parse(id));
  ASSERT_TRUE(upload(id).ok);
  const fake::Request request = sent();
  EXPECT_EQ(request.target, "/me/clinic/logo");
  EXPECT_EQ(*request.header("authorization"), "Bearer access-1");
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].name, "logo");
  EXPECT_EQ(request.parts[0].file_name, "logo.png");
  EXPECT_EQ(request.parts[0].content_type, "image/png");
  EXPECT_EQ(request.parts[0].content, logo->bytes);
}

// Upload refusals before and after a 401; every failure keeps the logo staged.
TEST_F(AccountClinicLogo, RefusedUploadsKeepTheLogoStaged) {
  // Without a session nothing is sent; an unknown identifier is told before the session.
  const std::string id = pick_logo();
  // No one is signed in yet, so this answer fixes the order of the checks: the staged logo is
  // looked up first, the session second.
  EXPECT_EQ(upload(Uuid::random_v4().to_string()).json, kNotStaged);
  EXPECT_EQ(upload(id).json, kUnauthorized);
  EXPECT_TRUE(nothing_sent());

  struct Case {
    std::string label;
    int refresh_status;  // 0: the refresh is not reached
    int resend_status;
    std::string answer;
    bool session_left;
  };
  // A refresh refused with 401 ends the session, while one that fails with 503 leaves it open, so
  // a passing outage does not sign anyone out. A second 401 on the resend ends it as well, even
  // with a fresh token. A 413 on the resend is an error about the file and leaves the session
  // alone. Where the refresh fails, its own status is the one reported.
  const std::vector<Case> cases = {
      {"refused twice", 200, 401, kUnauthorized, false},
      {"refresh refused", 401, 0,
       R"({"code":"unauthorized","message":"Entre novamente para continuar.","status":401})", false},
      {"refresh unreachable", 503, 0,
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":503})",
       true},
      {"resend too large", 200, 413,
       R"({"code":"bad_request","message":"O arquivo excede o limite aceito.","status":413})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case must begin with "old", because the one before it ended the session or left a
    // renewed token behind.
    sign_in("old", "refresh-1");
    server_->on("POST", "/auth/refresh", [c](const fake::Request&) {
      return c.refresh_status == 200 ? fake::Reply::json(200, session_reply("new", "refresh-2"))
                                     : fake::Reply::json(c.refresh_status, "");
    });
    server_->on("POST", "/me/clinic/logo", [c](const fake::Request& r) {
      // The first attempt carries "old" and gets the 401; whatever comes with another token is the
      // resend and gets the status of the case.
      return *r.header("authorization") == "Bearer old" ? fake::Reply::json(401, "")
                                                        : fake::Reply::json(c.resend_status, "");
    });
    server_->clear_requests();
    const Answer answer = upload(id);
    EXPECT_EQ(answer.json, c.answer);
    EXPECT_EQ(api().has_session(), c.session_left);
    // A resend_status of 0 marks a case that stops at the refresh, so one upload is expected; the
    // others make two.
    EXPECT_EQ(uploads(), c.resend_status ? 2u : 1u);
    // The same id is used for all four cases, so a logo dropped by one would also break the next.
    EXPECT_TRUE(staged(id));
  }
}

TEST_F(AccountClinicLogo, A401IsRefreshedOnceAndTheResendsReplyAnswered) {
  sign_in("old", "refresh-1");
  refresh_gives("new", "refresh-2");
  server_->on("POST", "/me/clinic/logo", [](const fake::Request& r) {
    // The resend is answered with 201, so success is not limited to 200.
    return *r.header("authorization") == "Bearer new" ? fake::Reply::json(201, R"({"has_logo":true})")
                                                      : fake::Reply::json(401, "");
  });
  const std::string id = pick_logo();
  const Answer answer = upload(id);
  EXPECT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, R"({"has_logo":true})");
  EXPECT_FALSE(staged(id));
  EXPECT_EQ(server_->count("POST", "/auth/refresh"), 1u);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  // The logo's bytes must be the same in both attempts, so the first send may not use them up.
  EXPECT_EQ(requests[2].parts.at(0).content, requests[0].parts.at(0).content);
  EXPECT_EQ(api().access_token()->value, "new");
  EXPECT_EQ(store_->token(), "refresh-2");
}

// Another task renewed the session while the first upload was on its way: the resend uses the
// newer token and nobody refreshes twice.
TEST_F(AccountClinicLogo, A401AfterAnotherTaskRefreshedResendsWithTheNewerToken) {
  sign_in("old", "refresh-1");
  refresh_gives("newer", "refresh-2");
  // The handler plays the other task. It renews the session while the first upload still waits for
  // its answer, then refuses that upload. The command must notice that the current token is no
  // longer "old" and go straight to the resend.
  server_->on("POST", "/me/clinic/logo", [this](const fake::Request& r) {
    if (*r.header("authorization") == "Bearer newer") return fake::Reply::json(200, R"({"ok":1})");
    // The handler can take this lock because the upload does not hold it while its request is
    // under way; otherwise each side would wait for the other.
    auto lock = api().lock_refresh();
    EXPECT_TRUE(api().refresh_session().ok());
    return fake::Reply::json(401, "");
  });
  const std::string id = pick_logo();
  EXPECT_EQ(upload(id).json, R"({"ok":1})");
  // The one refresh is the handler's own, so the command added none.
  EXPECT_EQ(server_->count("POST", "/auth/refresh"), 1u);
  EXPECT_EQ(uploads(), 2u);
}

// The session ended, or another physician signed in, while the upload was on its way: the
// logo is not sent again under a token of another session, nothing is refreshed or cleared,
// and the logo stays staged for another try.
TEST_F(AccountClinicLogo, A401AfterTheSessionEndedOrWasReplacedIsNotResent) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another sign-in" : "signed out in memory");
    sign_in("old", "refresh-1");
    const std::string id = pick_logo();
    // The session changes between the sending of the upload and its 401. In one round a different
    // sign-in replaces both tokens; in the other the access token is forgotten while refresh-1
    // stays in the store.
    server_->on("POST", "/me/clinic/logo", [this, replaced](const fake::Request&) {
      if (replaced) {
        store_->set_token("refresh-other");
        api().begin_session("other");
      } else {
        api().forget_access_token();
      }
      return fake::Reply::json(401, "");
    });
    server_->clear_requests();
    EXPECT_EQ(upload(id).json, kUnauthorized);
    EXPECT_EQ(uploads(), 1u);
    // Even with refresh-1 still stored, the command must not use it to revive a session that has
    // ended.
    EXPECT_EQ(server_->count("POST", "/auth/refresh"), 0u);
    EXPECT_TRUE(staged(id));
    // The stored token is left as the handler left it: a late 401 from the old session may not
    // sign out the new one.
    EXPECT_EQ(store_->token(), replaced ? "refresh-other" : "refresh-1");
    if (replaced) {
      ASSERT_TRUE(api().has_session());
      EXPECT_EQ(api().access_token()->value, "other");
    } else {
      EXPECT_FALSE(api().has_session());
    }
  }
}

TEST_F(AccountClinicLogo, TheDownloadedLogoMustBeAnImageTypeByteForByte) {
  sign_in();
  struct Case {
    std::optional<std::string> type;
    bool accepted;
  };
  // The header is compared exactly, so a parameter or upper case is enough for a refusal, and so
  // is a missing header. The body is the same in all cases and is no real picture, which shows
  // that the declared type decides, not the content.
  const std::vector<Case> cases = {
      {"image/png", true},      {"image/jpeg", true},
      {"image/webp", true},     {"image/png; charset=binary", false},
      {"IMAGE/PNG", false},     {"image/gif", false},
      {"image/svg+xml", false}, {std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.value_or("no type"));
    server_->on("GET", "/me/clinics/6ba7b810-9dad-11d1-80b4-00c04fd430c8/logo", [c](const fake::Request&) {
      fake::Reply reply;
      // The hex escape ends at P, which is no hex digit, so the first byte is 0x89 and the text
      // follows.
      reply.body = "\x89PNG-bytes";
      if (c.type) reply.headers.emplace_back("Content-Type", *c.type);
      return reply;
    });
    // The id is given in braces and upper case, yet the route above is the canonical path, so the
    // download normalises ids as the other clinic commands do.
    const Answer answer = call("get_clinic_logo", R"({"clinicId":"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"})");
    EXPECT_EQ(answer.ok, c.accepted);
    EXPECT_EQ(answer.json,
              c.accepted ? nlohmann::json(images::data_url(*c.type, "\x89PNG-bytes")).dump() : kBadLogo);
  }
}

TEST_F(AccountClinicLogo, TheDownloadedLogoIsBetweenOneByteAndTwoMebibytes) {
  sign_in();
  const std::string path = "/me/clinics/6ba7b810-9dad-11d1-80b4-00c04fd430c8/logo";
  const std::string args = R"({"clinicId":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})";
  struct Case {
    std::size_t size;
    bool accepted;
  };
  // Both ends are included: 1 byte and exactly kMaxClinicLogoBytes pass, 0 bytes and one byte more
  // are refused. A reply of three times the bound fails with the same error.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{kMaxClinicLogoBytes, true},
                       Case{kMaxClinicLogoBytes + 1, false}, Case{3 * kMaxClinicLogoBytes, false}}) {
    SCOPED_TRACE(c.size);
    const std::string body(c.size, 'L');
    // The body is captured by reference. It lives until the end of the pass, and the route is
    // scripted anew before the next download.
    server_->on("GET", path,
                [&body](const fake::Request&) { return fake::Reply::text(200, body, "image/jpeg"); });
    const Answer answer = call("get_clinic_logo", args);
    EXPECT_EQ(answer.ok, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(answer.json, nlohmann::json(images::data_url("image/jpeg", body)).dump());
    } else {
      EXPECT_EQ(answer.json, kBadLogo);
    }
  }

  // A reply far over the bound whose sender then stops: it is refused at the bound, not
  // waited for, which would end as a network failure.
  server_->on("GET", path, [](const fake::Request&) {
    fake::Reply reply = fake::Reply::text(200, std::string(2 * kMaxClinicLogoBytes, 'L'), "image/png");
    // The sender stops 1024 bytes past the bound, with most of the second half unsent. A reader
    // that wanted the whole body would be stuck here.
    reply.stall_after_body_bytes = kMaxClinicLogoBytes + 1024;
    return reply;
  });
  EXPECT_EQ(call("get_clinic_logo", args).json, kBadLogo);

  // A body cut short is a network failure.
  server_->on("GET", path, [](const fake::Request&) {
    fake::Reply reply = fake::Reply::text(200, std::string(1000, 'L'), "image/png");
    // Ten of 1000 bytes arrive, well under the bound, so the size gives no ground for refusal and
    // the error is that of the connection, not of the logo.
    reply.stall_after_body_bytes = 10;
    reply.stall_for = std::chrono::milliseconds(0);
    return reply;
  });
  EXPECT_EQ(
      call("get_clinic_logo", args).json,
      R"({"code":"network_error","message":"Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente."})");
}

TEST_F(AccountClinicLogo, TheDownloadFollowsTheAuthorizedRoad) {
  const std::string path = "/me/clinics/6ba7b810-9dad-11d1-80b4-00c04fd430c8/logo";
  const std::string args = R"({"clinicId":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})";
  // Without a session the download stops before the request, just as the JSON commands do.
  EXPECT_EQ(call("get_clinic_logo", args).json, kUnauthorized);
  EXPECT_TRUE(nothing_sent());

  sign_in("old", "refresh-1");
  refresh_gives("new", "refresh-2");
  // The old token is refused and the new one accepted, so a data URL in the answer proves that the
  // refresh and the resend took place.
  server_->on("GET", path, [](const fake::Request& r) {
    return *r.header("authorization") == "Bearer new" ? fake::Reply::text(200, "L", "image/webp")
                                                      : fake::Reply::json(401, "");
  });
  EXPECT_EQ(call("get_clinic_logo", args).json, nlohmann::json(images::data_url("image/webp", "L")).dump());

  // A refusal is the service's error whatever its body holds.
  server_->on("GET", path,
              [](const fake::Request&) { return fake::Reply::text(404, "not here", "image/png"); });
  EXPECT_EQ(
      call("get_clinic_logo", args).json,
      R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":404})");
  EXPECT_EQ(
      call("get_clinic_logo", R"({"clinicId":"logo"})").json,
      bridge_text("invalid args `clinicId` for command `get_clinic_logo`: invalid value: string \"logo\", "
                  "expected a UUID string"));
}

// Deletion concerns the logo held by the service. The staged one is a separate, not yet uploaded
// choice and must stay available.
TEST_F(AccountClinicLogo, DeletingTheLogoSendsNullAndLeavesAPickedLogoStaged) {
  sign_in();
  const std::string id = pick_logo();
  EXPECT_TRUE(call("delete_clinic_logo").ok);
  // The pick sent nothing, so the deletion is the one request to be found here.
  const fake::Request request = sent();
  EXPECT_EQ(request.method, "DELETE");
  EXPECT_EQ(request.body, "null");
  EXPECT_TRUE(staged(id));
}

}  // namespace
}  // namespace quillora::testing
