// pick_worksheet_files and discard_worksheet_file with a scripted dialog and real files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <future>
#include <regex>

#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "files/file_commands.hpp"
#include "files/pdf_fixtures.hpp"
#include "files/prepare_staged_file.hpp"
#include "files/scripted_dialogs.hpp"
#include "files/stage_worksheet_files.hpp"
#include "files/temp_folder.hpp"
#include "images/image_fixtures.hpp"
#include "json/parse.hpp"
#include "support/answer_shape.hpp"
#include "support/memory_store.hpp"

namespace quillora::testing {
namespace {

// Shared by the refusals for too many files, too many bytes and files that are empty or cannot be
// read.
const char* const kLimits = "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB.";

// Calls stage_worksheet_files directly on a store of its own, without dispatcher or JSON. The
// store starts empty for each test, so its size tells exactly what a pick added.
class StageWorksheetFiles : public ::testing::Test {
 protected:
  // A staged entry of `size` bytes, as an earlier pick would have left it.
  Uuid staged(std::size_t size) {
    const Uuid id = Uuid::random_v4();
    std::vector<std::pair<Uuid, StagedFile>> entries;
    // Goes into the store without being prepared. The bytes are no real JPEG, as only the entry's
    // id and size matter to the limits.
    entries.emplace_back(id, StagedFile{std::string(size, 'j'), "old.jpg", "image/jpeg"});
    store_.insert_all(std::move(entries));
    return id;
  }
  std::string png_file(const std::string& name) {
    return dir_.write(name, encode_test_png(solid_image(30, 20, PixelLayout::rgb8, {10, 20, 30})));
  }
  CmdResult<std::vector<StagedFileView>> pick(std::vector<std::string> paths,
                                              const std::vector<Uuid>& current = {}) {
    // Queues the answer that the dialog opened by the next line will take. A call refused before
    // the dialog would leave it queued for a later one, so tests of such refusals call
    // stage_worksheet_files themselves.
    dialogs_.answer_open(std::move(paths));
    return stage_worksheet_files(store_, dialogs_, current);
  }
  void expect_error(const CmdResult<std::vector<StagedFileView>>& result, const std::string& code,
                    const std::string& message) {
    // A failed ASSERT leaves only this helper, not the test that called it; it stops error() from
    // being read on a success.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, code);
    EXPECT_EQ(result.error().message, message);
  }

  TempFolder dir_;
  StagedFileStore store_;
  ScriptedDialogs dialogs_;
};

TEST_F(StageWorksheetFiles, PicturesAndPdfsAreStagedWithTheirViews) {
  const std::string png = png_file("scan.png");
  const std::string pdf_bytes = plain_pdf(2);
  const std::string pdf = dir_.write("Laudo anterior.pdf", pdf_bytes);
  // The views come back in the order of the picked paths, which the indexes below rely on.
  auto views = pick({png, pdf});
  ASSERT_TRUE(views.ok()) << views.error().message;
  ASSERT_EQ(views->size(), 2u);
  const auto& image = (*views)[0];
  EXPECT_EQ(image.file_name, "scan.jpg");
  EXPECT_EQ(image.kind, "image");
  EXPECT_EQ(image.width, 30u);
  EXPECT_EQ(image.height, 20u);
  EXPECT_FALSE(image.page_count);
  ASSERT_TRUE(image.preview_data_url);
  EXPECT_TRUE(image.preview_data_url->starts_with("data:image/jpeg;base64,"));
  const auto& doc = (*views)[1];
  EXPECT_EQ(doc.file_name, "Laudo anterior.pdf");
  EXPECT_EQ(doc.kind, "pdf");
  EXPECT_EQ(doc.page_count, 2u);
  // A PDF is stored byte for byte, unlike a picture, which is encoded anew as JPEG.
  EXPECT_EQ(doc.output_bytes, pdf_bytes.size());
  EXPECT_FALSE(doc.width || doc.height || doc.preview_data_url);

  // Reads the stored files back through the ids in the views, which shows that each id leads to
  // its own bytes.
  auto copies = take_staged_files(store_, {image.id, doc.id});
  ASSERT_TRUE(copies);
  EXPECT_EQ((*copies)[0].mime, "image/jpeg");
  EXPECT_EQ((*copies)[0].file_name, "scan.jpg");
  EXPECT_EQ((*copies)[0].bytes.size(), image.output_bytes);
  EXPECT_EQ((*copies)[1].bytes, pdf_bytes);
  EXPECT_EQ((*copies)[1].mime, "application/pdf");

  const auto calls = dialogs_.open_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Selecionar imagens ou arquivos PDF do exame");
  ASSERT_EQ(calls[0].filters.size(), 1u);
  EXPECT_EQ(calls[0].filters[0].name, "Imagens e PDF");
  // heic and heif can be chosen in the dialog although their content is refused later, so picking
  // one leads to the message that names the accepted formats.
  EXPECT_EQ(calls[0].filters[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "pdf", "heic", "heif"}));
  EXPECT_TRUE(calls[0].multiple);
}

TEST_F(StageWorksheetFiles, ViewsAreWrittenWithTheirKeysInOrder) {
  auto views = pick({png_file("a.png"), dir_.write("b.pdf", plain_pdf(1))});
  ASSERT_TRUE(views.ok());
  const std::string text = staged_views_json(*views);
  // Matched as text because a parsed nlohmann object sorts its keys and would hide their order.
  // The first id is checked as a version 4 UUID: a 4 opens the third group and one of 8, 9, a or b
  // the fourth. regex_match has to cover the whole text, so an extra key fails.
  const std::regex shape(
      R"(\[\{"id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}","fileName":"a\.jpg","outputBytes":\d+,"kind":"image","width":30,"height":20,"pageCount":null,"previewDataUrl":"data:image/jpeg;base64,[A-Za-z0-9+/=]+"\},)"
      R"(\{"id":"[0-9a-f-]{36}","fileName":"b\.pdf","outputBytes":\d+,"kind":"pdf","width":null,"height":null,"pageCount":1,"previewDataUrl":null\}\])");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
  EXPECT_EQ(staged_views_json({}), "[]");
}

// Every key of both kinds, text as UTF-8 as it is, the largest counts written whole.
TEST(StagedViewsJson, WritesTheViewsByteForByte) {
  const Uuid image_id = *Uuid::parse("0b5e4a8c-1d2f-4e3a-9b7c-6d5e4f3a2b1c");
  const Uuid pdf_id = *Uuid::parse("f0e1d2c3-b4a5-4968-8776-655443322110");
  // The byte count is 2^64 - 1 and the width 2^32 - 1. A writer that went through double would
  // lose digits above 2^53. The quotes in the file name must be escaped, while the ç stays as it
  // is.
  const std::vector<StagedFileView> views = {
      {image_id, "ultrassom \"fetal\" ç.jpg", 18446744073709551615u, "image", 4294967295u, 20u, std::nullopt,
       "data:image/jpeg;base64,AAEC"},
      {pdf_id, "laudo.pdf", 0, "pdf", std::nullopt, std::nullopt, 3u, std::nullopt},
  };
  EXPECT_EQ(staged_views_json(views),
            R"([{"id":"0b5e4a8c-1d2f-4e3a-9b7c-6d5e4f3a2b1c","fileName":"ultrassom \"fetal\" ç.jpg",)"
            R"("outputBytes":18446744073709551615,"kind":"image","width":4294967295,"height":20,)"
            R"("pageCount":null,"previewDataUrl":"data:image/jpeg;base64,AAEC"},)"
            R"({"id":"f0e1d2c3-b4a5-4968-8776-655443322110","fileName":"laudo.pdf","outputBytes":0,)"
            R"("kind":"pdf","width":null,"height":null,"pageCount":3,"previewDataUrl":null}])");
}

TEST_F(StageWorksheetFiles, ACancelledDialogStagesNothing) {
  // Five files are already the full count, yet the dialog still opens, and cancelling it is a
  // success with no views and not an error.
  std::vector<Uuid> five;
  for (int i = 0; i < 5; ++i) five.push_back(staged(100));
  dialogs_.answer_open(std::nullopt);
  auto views = stage_worksheet_files(store_, dialogs_, five);
  ASSERT_TRUE(views.ok());
  EXPECT_TRUE(views->empty());
  EXPECT_EQ(store_.size(), 5u);
}

TEST_F(StageWorksheetFiles, CurrentIsCheckedBeforeTheDialogOpens) {
  const Uuid a = staged(10);
  // Staged and then removed, so the id is well formed and was once valid but no longer leads to a
  // file.
  const Uuid gone = staged(10);
  store_.remove(gone);
  const struct {
    const char* name;
    std::vector<Uuid> current;
    std::string code;
  } cases[] = {
      {"six ids", {a, a, a, a, a, a}, "invalid_file"},
      {"a repeated id", {a, a}, "invalid_file"},
      {"a discarded file", {a, gone}, "staged_file_not_found"},
  };
  for (const auto& c : cases) {
    auto result = stage_worksheet_files(store_, dialogs_, c.current);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name;
  }
  // No answer was scripted either, so the refusals above come from the ids alone.
  EXPECT_TRUE(dialogs_.open_calls().empty());
  EXPECT_EQ(stage_worksheet_files(store_, dialogs_, {gone}).error().message,
            "Selecione os arquivos do exame novamente.");
}

TEST_F(StageWorksheetFiles, CountAndSizeLimits) {
  // These five and the million-byte entry stay in the store for all the cases, yet "exactly 12
  // MiB" passes with an empty current. The limits therefore count the ids passed as current, not
  // whatever the store holds.
  std::vector<Uuid> five;
  for (int i = 0; i < 5; ++i) five.push_back(staged(10));
  const Uuid million = staged(1'000'000);
  const std::string png = png_file("a.png");
  // Of 12 MiB, 12,582,912 bytes, the entry above leaves 11,582,912 for the pick.
  const std::size_t allowance = kMaxStagedBytes - 1'000'000;
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::vector<Uuid> current;
    bool staged;
  } cases[] = {
      {"a sixth file beside five", {png}, five, false},
      {"six files at once", {png, png, png, png, png, png}, {}, false},
      {"an empty pick", {}, {}, false},
      {"exactly 12 MiB", {dir_.write("max.pdf", plain_pdf_of_size(1, kMaxStagedBytes))}, {}, true},
      {"one byte above 12 MiB",
       {dir_.write("over.pdf", plain_pdf_of_size(1, kMaxStagedBytes + 1))},
       {},
       false},
      {"an empty file", {dir_.write("empty.png", "")}, {}, false},
      {"a missing file", {(dir_.path() / "missing.png").string()}, {}, false},
      {"a folder", {dir_.path().string()}, {}, false},
      // Stored sizes of current count with the picked files' sizes on disk.
      {"fills up what current leaves",
       {dir_.write("fits.pdf", plain_pdf_of_size(1, allowance))},
       {million},
       true},
      {"one byte more than current leaves",
       {dir_.write("over2.pdf", plain_pdf_of_size(1, allowance + 1))},
       {million},
       false},
  };
  for (const auto& c : cases) {
    // Files staged by earlier cases remain, so each case is measured against the size just before
    // it.
    const std::size_t before = store_.size();
    auto result = pick(c.paths, c.current);
    EXPECT_EQ(result.ok(), c.staged) << c.name;
    if (c.staged) {
      EXPECT_EQ(store_.size(), before + c.paths.size()) << c.name;
    } else {
      EXPECT_EQ(result.error().code, "invalid_file") << c.name;
      EXPECT_EQ(result.error().message, kLimits) << c.name;
      EXPECT_EQ(store_.size(), before) << c.name;
    }
  }
}

TEST_F(StageWorksheetFiles, PreparedSizesMayNotOverfillTheStage) {
  // A flat PNG is smaller than the JPEG made of it: by the sizes on disk the pick fits exactly,
  // by what would stay staged it does not, and nothing of it is staged.
  const std::string png = png_file("flat.png");
  const std::size_t png_size = std::filesystem::file_size(png);
  // Together with the PNG's size on disk this comes to exactly kMaxStagedBytes, so a check made
  // before preparation lets the pick through.
  const Uuid filler = staged(kMaxStagedBytes - png_size);
  auto result = pick({png}, {filler});
  expect_error(result, "invalid_file", kLimits);
  EXPECT_EQ(store_.size(), 1u);

  // Leaves 64 KiB, enough for the small JPEG. The filler is still in the store but is not named in
  // current, so it does not count.
  const Uuid roomy = staged(kMaxStagedBytes - 64 * 1024);
  EXPECT_TRUE(pick({png}, {roomy}).ok());
}

TEST_F(StageWorksheetFiles, AFailingFileStagesNoneOfThePick) {
  const Uuid kept = staged(10);
  // The bad file comes last, after two good ones. Entries must go into the store only once the
  // whole pick is prepared, or a.png and b.png would stay behind without any view to name them.
  auto result = pick({png_file("a.png"), png_file("b.png"), dir_.write("c.gif", "GIF89a\1\0\1\0")}, {kept});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, "unsupported_file");
  EXPECT_EQ(store_.size(), 1u);
  EXPECT_TRUE(store_.contains(kept));
}

// Through the dispatcher: argument decoding, registration and the JSON answers.
class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto state = AppState::create("http://127.0.0.1:9/", std::make_shared<MemoryStore>());
    ASSERT_TRUE(state.ok());
    state_ = std::move(state).value();
    // The scripted dialogs have to be in place before registration, which is handed
    // state_->dialogs as it is at that moment.
    state_->dialogs = dialogs_;
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_file_commands(*dispatcher_, {state_->staged_files, state_->dialogs});
  }

  // Turns the dispatcher's callback into a plain result, the success flag and the JSON text. The
  // reply holds the promise by reference, so this function must wait for the answer before it
  // returns. A second answer would make set_value throw.
  std::pair<bool, std::string> call(const std::string& name, const std::string& args) {
    auto doc = std::make_shared<json::Document>();
    EXPECT_TRUE(json::parse(args, *doc));
    std::promise<std::pair<bool, std::string>> answered;
    auto reply = [&](bool ok, std::string text) { answered.set_value({ok, text}); };
    EXPECT_TRUE(dispatcher_->invoke(name, CommandArgs(name, doc), Caller{}, std::move(reply)));
    return answered.get_future().get();
  }

  // Members are destroyed in reverse order, so the dispatcher goes before the state and the pool
  // it was built on.
  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  TaskPool pool_{4};
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Dispatcher> dispatcher_;
  TempFolder dir_;
};

TEST_F(FileCommands, PickAndDiscardThroughTheBridge) {
  dialogs_->answer_open(std::vector<std::string>{
      dir_.write("scan.png", encode_test_png(solid_image(4, 4, PixelLayout::rgb8, {1, 2, 3})))});
  auto [ok, text] = call("pick_worksheet_files", R"({"current":[]})");
  ASSERT_TRUE(ok) << text;
  const auto views = nlohmann::json::parse(text);
  EXPECT_EQ(test_support::answer_breaks("pick_worksheet_files", views), std::vector<std::string>{});
  ASSERT_EQ(views.size(), 1u);
  const std::string id = views[0]["id"];
  EXPECT_TRUE(state_->staged_files.contains(*Uuid::parse(id)));

  // The same UUID written in two cases is one file named twice.
  std::string upper = id;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto [twice_ok, twice] =
      call("pick_worksheet_files", R"({"current":[")" + id + R"(",")" + upper + R"("]})");
  EXPECT_FALSE(twice_ok);
  EXPECT_EQ(nlohmann::json::parse(twice)["code"], "invalid_file");

  // Discards the same file twice: the first call removes it, the second finds nothing, and both
  // answer null. The id is given in capitals and in braces, a form that must reach the same entry
  // as the lower-case one.
  for (int i = 0; i < 2; ++i) {
    auto [discarded, answer] = call("discard_worksheet_file", R"({"id":"{)" + upper + R"(}"})");
    EXPECT_TRUE(discarded);
    EXPECT_EQ(answer, "null");
  }
  EXPECT_FALSE(state_->staged_files.contains(*Uuid::parse(id)));
}

TEST_F(FileCommands, MalformedArgumentsAreRefusedBeforeTheDialog) {
  // A refusal of the arguments is a bare JSON string, not an object with code and message. For
  // null and for the bad UUID only the prefix is fixed here, as the text after it may vary; for
  // the missing key the reason is spelled out too.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"current":null})", "invalid args `current` for command `pick_worksheet_files`: "},
      {R"({})",
       "invalid args `current` for command `pick_worksheet_files`: command pick_worksheet_files missing "
       "required key current"},
      {R"({"current":["not-a-uuid"]})", "invalid args `current` for command `pick_worksheet_files`: "},
  };
  for (const auto& [args, prefix] : cases) {
    auto [ok, text] = call("pick_worksheet_files", args);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(nlohmann::json::parse(text).get<std::string>().starts_with(prefix)) << text;
  }
  EXPECT_TRUE(dialogs_->open_calls().empty());
}

}  // namespace
}  // namespace quillora::testing
