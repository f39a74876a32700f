// The test program's real GTK file dialogs, answered from the fixture folder: the commands
// that open them get the files the test named, a saved copy lands where the test said, a
// cancelled dialog answers nothing, and an answer the dialog cannot take fails loudly instead
// of choosing something else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "e2e/demo_service_process.hpp"
#include "e2e/file_dialog_answers.hpp"
#include "e2e/page.hpp"
#include "images/image.hpp"
#include "images/jpeg_encoder.hpp"
#include "shell/webdriver_session.hpp"
#include "support/file_bytes.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Writes a 24 by 16 JPEG of one flat grey. A failed ASSERT here returns from this helper only, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void write_picture(const fs::path& path, std::uint8_t shade) {
  images::Image image(24, 16, images::PixelLayout::rgb8);
  std::fill(image.data(), image.data() + image.size_bytes(), shade);
  const auto jpeg = images::encode_jpeg(image, 90);
  ASSERT_TRUE(jpeg);
  std::ofstream(path, std::ios::binary) << *jpeg;
}

// Runs the program against its own demo service and fixture folder for each test. Members are
// destroyed in reverse order, so the folder is removed last, after the session and the service are
// gone.
class FileDialogsTest : public ::testing::Test {
 protected:
  // Order matters: the service must be running before its base URL can go on the program's command
  // line, and seed.pdf is in the folder before the program starts. A skip or a failed assertion
  // leaves the later pointers null.
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
    std::string error;
    service_ = DemoServiceProcess::start(QUILLORA_DEMO_SERVICE_BINARY, error);
    ASSERT_TRUE(service_) << error;
    std::ofstream(fixture_.path() / "seed.pdf", std::ios::binary) << kPdf;
    session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                        {fixture_.argument(), "--api-base-url=" + service_->base_url()},
                                        {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
                                       error);
    ASSERT_TRUE(session_) << error;
    page_ = std::make_unique<Page>(*session_, fs::path(QUILLORA_TEST_OUTPUT_DIR) / "screenshots");
    // Waits for the page to load and for the internals object to exist, so that a test's first
    // invoke does not run too early.
    ASSERT_TRUE(page_->until("return document.readyState === 'complete' && window.__QUILLORA_INTERNALS__;"))
        << page_->why();
  }

  void TearDown() override {
    // The page was built on a reference to the session, so it goes first. This also runs after a
    // skipped SetUp, where resetting null pointers does nothing.
    page_.reset();
    session_.reset();
  }

  // Reads the handle from issued.json in the fixture folder, so it needs a program that has
  // already started there. A missing handle fails the conversion to string by throwing.
  std::string seeded_handle() { return json::parse(read_file(fixture_.path() / "issued.json"))["handle"]; }

  static constexpr const char* kPdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 0/Kids[]>>endobj\n"
      "trailer<</Root 1 0 R>>\n%%EOF\n";
  // Must stay declared above dialogs_, whose initializer calls fixture_.path().
  FixtureFolder fixture_{"file-dialogs"};
  FileDialogAnswers dialogs_{fixture_.path()};
  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
};

// Each case runs in the same order: leave an answer, invoke the command, then take the record with
// next_shown. Every record has to be taken, because an untaken one would be returned to the next
// case in place of its own.
TEST_F(FileDialogsTest, OpenDialogsHandTheCommandTheFilesTheTestNamedOrNothingWhenCancelled) {
  const fs::path exam = fixture_.path() / "exame";
  fs::create_directories(exam);
  ASSERT_NO_FATAL_FAILURE(write_picture(exam / "SCAN-1.JPG", 40));
  ASSERT_NO_FATAL_FAILURE(write_picture(exam / "scan 2.jpg", 200));
  // Sits beside the two chosen pictures and is never named in an answer, so selecting the whole
  // folder would give three names and fail the comparison.
  ASSERT_NO_FATAL_FAILURE(write_picture(exam / "ignored.jpg", 90));

  dialogs_.choose({exam / "SCAN-1.JPG", exam / "scan 2.jpg"});
  const json picked = page_->invoke("pick_worksheet_files", {{"current", json::array()}});
  ASSERT_EQ(picked.value("ok", false), true) << picked.dump() << page_->why();
  std::vector<std::string> names;
  for (const auto& file : picked["value"]) names.push_back(file["fileName"]);
  // Sorted so the check does not depend on the order the command returns. Uppercase sorts before
  // lowercase, which puts SCAN-1.jpg first.
  std::sort(names.begin(), names.end());
  // Staged as re-encoded JPEG files, under the picked names.
  EXPECT_EQ(names, (std::vector<std::string>{"SCAN-1.jpg", "scan 2.jpg"}));
  const auto shown = dialogs_.next_shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->action, "open");
  EXPECT_EQ(shown->title, "Selecionar imagens ou arquivos PDF do exame");
  EXPECT_TRUE(shown->multiple);
  EXPECT_EQ(shown->filters, (std::vector<std::string>{"Imagens e PDF"}));
  EXPECT_EQ(shown->answer, "accepted") << shown->error;
  EXPECT_EQ(shown->paths,
            (std::vector<std::string>{(exam / "SCAN-1.JPG").string(), (exam / "scan 2.jpg").string()}));

  // Answers the dialog cannot take are cancelled and say why; the command then gets nothing.
  struct Refused {
    const char* what;
    std::vector<fs::path> paths;
    const char* error;
  };
  fs::create_directories(fixture_.path() / "other");
  ASSERT_NO_FATAL_FAILURE(write_picture(fixture_.path() / "other" / "x.jpg", 10));
  // The first case names two existing files, so only their different folders can cause the
  // refusal; the second names a single missing file, so only its absence can.
  for (const auto& refused :
       {Refused{"two folders",
                {exam / "SCAN-1.JPG", fixture_.path() / "other" / "x.jpg"},
                "the files must be in one folder"},
        Refused{"a file that is not there", {exam / "missing.jpg"}, "does not exist"}}) {
    SCOPED_TRACE(refused.what);
    dialogs_.choose(refused.paths);
    const json answer = page_->invoke("pick_worksheet_files", {{"current", json::array()}});
    // The command reports success with an empty list, exactly as it does for a cancelled dialog.
    // Only the record's answer and error tell the two apart.
    EXPECT_EQ(answer, (json{{"ok", true}, {"value", json::array()}})) << page_->why();
    const auto failed = dialogs_.next_shown();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->answer, "failed");
    EXPECT_NE(failed->error.find(refused.error), std::string::npos) << failed->error;
  }

  // A malformed answer fails the dialog; the program goes on.
  dialogs_.leave({{"cancel", "sim"}});
  // The answer left above holds the string "sim" where a boolean is expected, so it is valid JSON
  // with a wrong type. The cancel that follows shows that later dialogs still work.
  EXPECT_EQ(page_->invoke("pick_worksheet_files", {{"current", json::array()}}),
            (json{{"ok", true}, {"value", json::array()}}))
      << page_->why();
  const auto malformed = dialogs_.next_shown();
  ASSERT_TRUE(malformed);
  EXPECT_EQ(malformed->answer, "failed");
  EXPECT_NE(malformed->error.find("cancel must be true or false"), std::string::npos) << malformed->error;

  dialogs_.cancel();
  EXPECT_EQ(page_->invoke("pick_worksheet_files", {{"current", json::array()}}),
            (json{{"ok", true}, {"value", json::array()}}))
      << page_->why();
  const auto cancelled = dialogs_.next_shown();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->answer, "cancelled");
}

// One issued handle is saved repeatedly into the same folder, and the cases build on each other:
// the second creates the file that the third must not replace, and the last counts what all of
// them left behind.
TEST_F(FileDialogsTest, SaveDialogsWriteTheCopyWhereTheTestSaidAndNeverReplaceAFile) {
  const std::string handle = seeded_handle();
  const fs::path shared = fixture_.path() / "compartilhar";
  fs::create_directories(shared);

  // In a folder, under the name the program suggests.
  dialogs_.save_into(shared);
  // The value is true when a copy was written and false when none was; ok stays true in both
  // cases, so a refused or cancelled save is not a command error.
  EXPECT_EQ(page_->invoke("save_report_pdf", {{"handle", handle}}), (json{{"ok", true}, {"value", true}}))
      << page_->why();
  const auto shown = dialogs_.next_shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->action, "save");
  EXPECT_EQ(shown->title, "Salvar cópia do laudo");
  EXPECT_EQ(shown->filters, (std::vector<std::string>{"Documento PDF"}));
  // Checked before the name is used: with an empty name, the path below would be the folder itself
  // and not a file in it.
  ASSERT_FALSE(shown->suggested_name.empty());
  EXPECT_EQ(shown->paths, (std::vector<std::string>{(shared / shown->suggested_name).string()}));
  // Compares the whole content with the bytes SetUp wrote to seed.pdf, so a truncated or altered
  // copy fails.
  EXPECT_EQ(read_file(shared / shown->suggested_name), kPdf);

  // At a path of the test's own.
  dialogs_.choose({shared / "para-paciente.pdf"});
  EXPECT_EQ(page_->invoke("save_report_pdf", {{"handle", handle}}), (json{{"ok", true}, {"value", true}}));
  // Takes this dialog's record even though its fields are not checked; otherwise the next call
  // would return this accepted one where the refused one is expected.
  ASSERT_TRUE(dialogs_.next_shown());
  EXPECT_EQ(read_file(shared / "para-paciente.pdf"), kPdf);

  // The same path again would ask to replace the file, which the fixture does not answer.
  std::ofstream(shared / "para-paciente.pdf", std::ios::trunc) << "kept";
  // The file now holds "kept" instead of the PDF, so an overwrite would show in its content even
  // if the command reported false.
  dialogs_.choose({shared / "para-paciente.pdf"});
  EXPECT_EQ(page_->invoke("save_report_pdf", {{"handle", handle}}), (json{{"ok", true}, {"value", false}}));
  const auto refused = dialogs_.next_shown();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->answer, "failed");
  EXPECT_EQ(read_file(shared / "para-paciente.pdf"), "kept");

  dialogs_.cancel();
  EXPECT_EQ(page_->invoke("save_report_pdf", {{"handle", handle}}), (json{{"ok", true}, {"value", false}}));
  ASSERT_TRUE(dialogs_.next_shown());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(shared)) ++files;
  // The two are the copy under the suggested name and para-paciente.pdf. A stray partial or
  // renamed copy from the refused or cancelled save would raise the count.
  EXPECT_EQ(files, 2u) << "a cancelled save wrote a file";
}

}  // namespace
}  // namespace quillora::testing
