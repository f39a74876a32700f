// The report road against the demo service as `make run` serves it: sign in, pick and stage an
// exam picture, read it, review, issue and charge, find the report again, templates, training.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "api/session.hpp"
#include "app/app_state.hpp"
#include "app/register_all.hpp"
#include "demo_service.hpp"
#include "demo_state.hpp"
#include "files/prepare_staged_file.hpp"
#include "images/data_url.hpp"
#include "images/image_fixtures.hpp"
#include "support/answer_shape.hpp"
#include "support/dispatch.hpp"
#include "support/service_fixture.hpp"
#include "workflow_fixture.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;

// The open dialog answers the one path it was given.
class OnePathDialogs final : public FileDialogs {
 public:
  explicit OnePathDialogs(std::string path) : path_(std::move(path)) {}
  // The options go unread and the answer is the same on each call, so a test that picks twice gets
  // the same file twice.
  std::optional<std::vector<std::string>> pick_files(const OpenDialogOptions&) override {
    return std::vector<std::string>{path_};
  }
  std::optional<std::string> pick_save_path(const SaveDialogOptions&) override { return std::nullopt; }

 private:
  std::string path_;
};

// Runs the app's commands in process against the demo service: SetUp builds the state, the
// dispatcher and a signed-in session, and a test then calls commands by name with JSON arguments.
// ok() is for calls that must succeed, call() for those whose refusal is to be looked at.
class WorkflowDemoRoad : public ::testing::Test {
 protected:
  // The order matters: the picture is on disk before the dialog hands out its path, and the demo's
  // handlers are installed before the sign-in is sent to them. A failed ASSERT leaves at once, and
  // googletest then skips the test body but still runs TearDown.
  void SetUp() override {
    // The process id and a random id keep apart the folders of tests that run side by side.
    folder_ = fs::temp_directory_path() /
              ("quillora-road-" + std::to_string(::getpid()) + "-" + Uuid::random_v4().to_string());
    fs::create_directories(folder_);
    const std::string picture = (folder_ / "planilha.jpg").string();
    // The stream is a temporary, destroyed at the end of this statement, so the picture is flushed
    // and closed before a command opens it.
    std::ofstream(picture, std::ios::binary) << encode_test_jpeg(make_image(
        640, 480, PixelLayout::rgb8,
        [](std::uint32_t x, std::uint32_t y, unsigned c) { return (x * 3 + y * 5 + c * 40) % 256; }));

    demo_ = fake::demo::install_demo_service(server_);
    // The lambda holds its own reference to the counter and reads it at each call, so storing 5 in
    // *later_ puts the demo five seconds ahead from then on, with no real waiting.
    demo_->now = [later = later_] { return fake::demo::Clock::now() + std::chrono::seconds(later->load()); };
    auto state = AppState::create(server_.base_url(), std::make_shared<MemoryStore>(), workflow_settings());
    ASSERT_TRUE(state.ok()) << state.error().message;
    state_ = std::move(state).value();
    state_->dialogs = std::make_shared<OnePathDialogs>(picture);
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_all_commands(*dispatcher_, *state_);

    // The seeded doctor, signed in straight at the service.
    auto reply =
        state_->api->send_plain(http::Method::Post, "auth/login-crm",
                                R"({"access_code":"ABCD1234","crm":"123456","crm_uf":"SP"})", std::nullopt);
    ASSERT_TRUE(reply.ok());
    // The reply goes through the app's own decoder before it is installed, so a session the app
    // could not read fails here and not in the first command of a test.
    auto session = decode_session(*reply);
    ASSERT_TRUE(session.ok()) << session.error().message;
    ASSERT_TRUE(state_->api->install_session(*session).ok());
  }
  std::shared_ptr<fake::demo::DemoState> demo_;
  std::shared_ptr<std::atomic<int>> later_ =
      std::make_shared<std::atomic<int>>(0);  // seconds the demo's clock is ahead

  // Tasks still running in the pool may be using the picture, so they finish before the folder
  // goes. The error code keeps a failed removal from throwing.
  void TearDown() override {
    pool_.wait_idle();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Calls a command that must succeed and gives back its parsed answer. It returns a value, so it
  // cannot use the ASSERT macros, which need a void function: a refusal is recorded as a failure
  // with the answer's text, and the caller goes on with a JSON null.
  nlohmann::json ok(const std::string& name, const nlohmann::json& args) {
    const Answer answer = testing::call(*dispatcher_, name, args.dump());
    EXPECT_TRUE(answer.ok) << name << ": " << answer.json;
    if (!answer.ok) return nlohmann::json();
    auto value = nlohmann::json::parse(answer.json);
    // Every answer on the road is one the page's declared record takes.
    if (test_support::declares_answer(name)) {
      // The list of breaks is compared with an empty one, so a failure prints the broken members
      // themselves.
      EXPECT_EQ(test_support::answer_breaks(name, value, test_support::AnswerKeys::as_the_page),
                std::vector<std::string>{});
    }
    return value;
  }
  Answer call(const std::string& name, const std::string& args) {
    return testing::call(*dispatcher_, name, args);
  }

  // Goes through the real pick command with nothing staged before (an empty "current") and returns
  // the id of the first view, which the other commands take in "ids".
  std::string stage_picture() {
    const auto views = ok("pick_worksheet_files", {{"current", nlohmann::json::array()}});
    return views.at(0).at("id").get<std::string>();
  }

  // The service refuses a review without a conclusion or a clinic: the doctor's active one.
  nlohmann::json complete(nlohmann::json input) {
    // Asked once and then kept: the fixture is built anew for each test, so the id cannot outlast
    // the session it came from.
    if (clinic_id_.empty())
      clinic_id_ = ok("get_me", nlohmann::json::object())["clinic"]["id"].get<std::string>();
    input["conclusion_override"] = "Exame sem alterações.";
    input["clinic_id"] = clinic_id_;
    return input;
  }

  // The input of a new attempt: each call draws a fresh emission_id, so two calls with the same
  // data are two reports. To repeat an attempt, a test must reuse the returned value. The reading
  // is sent both as the current and the original one, as when the doctor changed nothing, next to
  // the proof that came with it.
  nlohmann::json generation(const nlohmann::json& context, const nlohmann::json& read) {
    return complete({{"emission_id", Uuid::random_v4().to_string()},
                     {"context", context},
                     {"extracted", read["extracted"]},
                     {"extracted_original", read["extracted"]},
                     {"extraction_proof", read["extraction_proof"]}});
  }

  // Every demo account starts with one report issued from the form.
  static constexpr std::size_t kSeededReports = 1;
  std::string clinic_id_;

  // Members are destroyed in reverse order: the dispatcher, which was given the pool and the
  // state, goes before both, and the server outlives the client that talks to it.
  fs::path folder_;
  fake::Server server_;
  TaskPool pool_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// One report followed through its whole life: read, checked, issued, replayed, found again and
// rectified. The steps build on each other, since the balance, the history and the report id of
// one are what the next expects.
TEST_F(WorkflowDemoRoad, StagedPictureToIssuedPdfAndBackFromTheHistory) {
  const std::string file = stage_picture();
  const nlohmann::json context = {{"report_kind", "obstetrico1_tri"},
                                  {"patient_id", Uuid::random_v4().to_string()},
                                  {"patient_name", "Maria Clara Dias"}};
  const auto read = ok("process_worksheet", {{"ids", {file}}, {"context", context}});
  ASSERT_TRUE(read["extracted"].contains("crl"));
  ASSERT_TRUE(read["extraction_proof"].is_string());

  // Validation takes no emission_id: it looks at a draft, before there is an attempt to issue it.
  const auto validation =
      ok("validate_report", {{"input", complete({{"context", context}, {"extracted", read["extracted"]}})}});
  EXPECT_EQ(validation["ready"], true) << validation.dump();
  const auto recalculated =
      ok("recalculate_report", {{"input", {{"context", context}, {"extracted", read["extracted"]}}}});
  EXPECT_EQ(recalculated["derived_values"].at(0)["field"], "ga_by_crl");
  // The body goes in empty and must come back with text, so what is returned was written by the
  // builder and not echoed.
  EXPECT_FALSE(
      ok("builder_conclusion",
         {{"input", {{"report_kind", "obstetrico1_tri"}, {"body", ""}, {"style_guide", nullptr}}}})["body"]
          .get<std::string>()
          .empty());
  EXPECT_NE(ok("builder_measurements",
               {{"input", {{"report_kind", "obstetrico1_tri"}, {"extracted", read["extracted"]}}}})["text"]
                .get<std::string>()
                .find("CCN"),
            std::string::npos);

  const auto input = generation(context, read);
  const auto issued = ok("generate_report", {{"input", input}});
  EXPECT_EQ(issued["chargedCents"], 1490);
  // The demo account starts with 15000 cents, so one report at 1490 leaves 13510.
  EXPECT_EQ(issued["balanceCents"], 15000 - 1490);
  // The answer carries a handle and not the bytes; the PDF itself waits in the app's store under
  // that id.
  const auto pdf = state_->pdf_store.get(*Uuid::parse(issued["handle"].get<std::string>()));
  ASSERT_TRUE(pdf.ok());
  // A real one-page PDF with the patient and the kind of report on it (Latin-1 in the page).
  auto checked = prepare_staged_file(**pdf, "laudo.pdf");
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  EXPECT_EQ(checked->page_count, 1u);
  // Text in a PDF page is written between parentheses, so finding it this way also shows that the
  // page is not compressed. In the next check a hex escape takes in all the hex digits after it;
  // the "t" after \xE9 and the space after \xBA end them in time.
  EXPECT_NE((*pdf)->find("(Paciente: Maria Clara Dias)"), std::string::npos);
  EXPECT_NE((*pdf)->find("(Obst\xE9trico 1\xBA trimestre)"), std::string::npos);

  // The same attempt again is the same report, not a second charge; other data under it is refused.
  const auto again = ok("generate_report", {{"input", input}});
  EXPECT_EQ(again["reportId"], issued["reportId"]);
  EXPECT_EQ(again["chargedCents"], 0) << "the replay itself charged nothing";
  EXPECT_EQ(again["balanceCents"], 15000 - 1490);
  auto changed = input;
  // The emission_id stays as it was while the conclusion differs, which makes this a conflict and
  // not a replay.
  changed["conclusion_override"] = "Outra conclusão.";
  const Answer conflict = call("generate_report", nlohmann::json{{"input", changed}}.dump());
  EXPECT_EQ(nlohmann::json::parse(conflict.json)["code"], "emission_conflict");

  const auto history = ok("get_report_history", nlohmann::json::object());
  // The replay and the conflict added no entry: there is the seeded report and the one issued
  // here, with the newest first.
  ASSERT_EQ(history["reports"].size(), kSeededReports + 1);
  EXPECT_EQ(history["reports"][0]["id"], issued["reportId"]);
  EXPECT_EQ(history["reports"][0]["ga_display"], "12s 3d");
  const auto revision = ok("get_report_revision", {{"id", issued["reportId"]}});
  EXPECT_EQ(revision["patient"]["full_name"], "Maria Clara Dias");
  EXPECT_EQ(revision["extracted"], read["extracted"]);
  const auto reopened = ok("open_report_pdf", {{"id", issued["reportId"]}});
  EXPECT_EQ(reopened["reportId"], issued["reportId"]);

  // A rectification is free and names the report it replaces.
  auto rectification = generation(context, read);
  // generation() has drawn a new emission_id, so this is an attempt of its own; the two members
  // below must go together, the id of the replaced report and the reason.
  rectification["supersedes_report_id"] = issued["reportId"];
  rectification["rectification"] = "erro_de_digitacao";
  const auto rectified = ok("generate_report", {{"input", rectification}});
  EXPECT_EQ(rectified["chargedCents"], 0);
  // The rectification is now the newest entry, so it has taken place 0 from the report it points
  // to.
  EXPECT_EQ(ok("get_report_history", nlohmann::json::object())["reports"][0]["supersedes"],
            issued["reportId"]);
  // Issuing does not use up the staged picture: after two reports made from it, it can still be
  // read again.
  EXPECT_TRUE(state_->staged_files.contains(*Uuid::parse(file)));
}

// What the service refuses must come out of the command with its code, status and issues intact.
// The account's balance runs through the test, so the refusals must cost nothing for the counts
// below to hold.
TEST_F(WorkflowDemoRoad, RefusalsOfTheServiceReachThePage) {
  const std::string file = stage_picture();
  const nlohmann::json context = {{"report_kind", "tireoide"}, {"patient_id", "p-9"}};
  const auto read = ok("process_worksheet", {{"ids", {file}}, {"context", context}});

  auto incomplete = generation(context, read);
  // The date is taken out of the current reading alone; "extracted_original" still has it, so the
  // refusal shows that the service checks the values to be printed.
  incomplete["extracted"].erase("exam_date_iso_extracted");
  const Answer missing = call("generate_report", nlohmann::json{{"input", incomplete}}.dump());
  const auto refusal = nlohmann::json::parse(missing.json);
  EXPECT_EQ(refusal["code"], "missing_required_fields");
  EXPECT_EQ(refusal["status"], 422);
  EXPECT_EQ(refusal["issues"][0]["field"], "exam_date_iso_extracted");

  // Ten reports use up the starting balance; the eleventh is refused and nothing is charged.
  for (int i = 0; i < 10; ++i) ok("generate_report", {{"input", generation(context, read)}});
  // At the 1490 cents charged for a report, ten take 14900 of the 15000 and leave 100, too little
  // for another. The fresh emission_id makes this a new attempt, which a replay, free of charge,
  // would not be.
  const Answer broke = call("generate_report", nlohmann::json{{"input", generation(context, read)}}.dump());
  EXPECT_EQ(nlohmann::json::parse(broke.json)["code"], "insufficient_credits");
  EXPECT_EQ(nlohmann::json::parse(broke.json)["status"], 402);
  // Neither the incomplete report nor the unpaid one is in the history.
  EXPECT_EQ(ok("get_report_history", nlohmann::json::object())["reports"].size(), kSeededReports + 10);
}

TEST_F(WorkflowDemoRoad, TemplatesAndTrainingSamples) {
  const std::string photo = stage_picture();
  const auto saved =
      ok("save_report_template",
         {{"input", {{"name", "Meu modelo"}, {"report_kind", "tireoide"}, {"body", "Texto."}}}});
  // The copy keeps the id and the revision of the first save, which is what makes the next call an
  // edit and not a second template.
  auto edit = saved;
  edit["body"] = "Texto novo.";
  EXPECT_EQ(ok("save_report_template", {{"input", edit}})["revision"], 2);
  // The same edit again still carries the old revision, while the service is at 2 by now, so it is
  // refused instead of overwriting the newer text.
  const Answer stale = call("save_report_template", nlohmann::json{{"input", edit}}.dump());
  EXPECT_EQ(nlohmann::json::parse(stale.json)["code"], "template_conflict");
  const auto imported = ok("import_report_template", {{"ids", {photo}}, {"reportKind", "tireoide"}});
  // Two of the doctor's own: the one saved by hand and the one imported from the picture. The
  // examples are listed apart and are not in this count.
  EXPECT_EQ(ok("list_report_templates", {{"examples", false}})["templates"].size(), 2u);
  EXPECT_FALSE(ok("list_report_templates", {{"examples", true}})["templates"].empty());
  ok("delete_report_template", {{"id", imported["id"]}});
  EXPECT_EQ(ok("list_report_templates", {{"examples", false}})["templates"].size(), 1u);

  // The picture was already used for the import and is still staged, so the same id serves here
  // too.
  const auto uploaded = ok("upload_training", {{"ids", {photo}}, {"reportKind", "tireoide"}});
  ASSERT_EQ(uploaded["samples"].size(), 1u);
  EXPECT_EQ(uploaded["samples"][0]["status"], "queued");
  // Revision 0 with a null guide is the state before a sample has been learnt from.
  EXPECT_EQ(uploaded["revision"], 0);
  EXPECT_TRUE(uploaded["guide"].is_null());
  // The sample is analysed as the clock moves, and once incorporated it makes a new revision.
  for (const auto& [seconds, status] : {std::pair{1, "queued"}, {3, "processing"}, {5, "incorporated"}}) {
    *later_ = seconds;
    // The offset is set and not added up: 5 means five seconds ahead of the real clock, not nine.
    // The time the test itself takes comes on top of it.
    EXPECT_EQ(ok("get_training", {{"reportKind", "tireoide"}})["samples"][0]["status"], status) << seconds;
  }
  const auto trained = ok("get_training", {{"reportKind", "tireoide"}});
  EXPECT_EQ(trained["revision"], 1);
  EXPECT_TRUE(trained["guide"].is_string());
  const auto sample = trained["samples"][0]["id"];
  const auto file = ok("training_file", {{"id", sample}});
  EXPECT_EQ(file["mime_type"], "image/jpeg");
  const auto staged = state_->staged_files.take({*Uuid::parse(photo)});
  ASSERT_TRUE(staged.has_value());
  // The file is compared with the staged bytes, since the upload was made from the staged entry
  // and not from the path on disk.
  EXPECT_EQ(file["base64"], images::base64_encode(staged->at(0).bytes));
  // A retry of a sample that is already incorporated changes nothing and does not put it back in
  // the queue.
  EXPECT_EQ(ok("retry_training", {{"id", sample}})["status"], "incorporated");
  // Samples are kept by kind of report, so another kind has none.
  EXPECT_EQ(ok("get_training", {{"reportKind", "transvaginal"}})["samples"].size(), 0u);
}

}  // namespace
}  // namespace quillora::testing
