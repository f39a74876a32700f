// open_report_pdf and save_report_pdf with the service double and a scripted save dialog.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_state.hpp"
#include "files/scripted_dialogs.hpp"
#include "files/temp_folder.hpp"
#include "pdf/report_pdf_commands.hpp"
#include "support/answer_shape.hpp"
#include "support/mounted_tmpfs.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {
namespace {

class ReportPdfCommands : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    auto state = AppState::create(server_->base_url(), store_, fast_settings());
    ASSERT_TRUE(state.ok());
    state_ = std::move(state).value();
    state_->dialogs = dialogs_;
    state_->api->begin_session("access-1");
    server_->on_prefix("GET", "/reports/", [](const fake::Request& request) {
      fake::Reply reply = fake::Reply::text(200, "%PDF-1.7 of " + request.path, "application/pdf");
      reply.headers.push_back({"x-quillora-report-id", "00000000-0000-4000-8000-000000000000"});
      reply.headers.push_back({"x-quillora-charged-cents", "0"});
      return reply;
    });
  }

  nlohmann::json open(const Uuid& id) {
    auto issued = open_report_pdf(*state_->api, state_->pdf_store, id);
    EXPECT_TRUE(issued.ok()) << (issued.ok() ? "" : issued.error().message);
    if (!issued.ok()) return nlohmann::json();
    const auto view = nlohmann::json::parse(*issued);
    EXPECT_EQ(test_support::answer_breaks("open_report_pdf", view), std::vector<std::string>{});
    return view;
  }

  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::unique_ptr<AppState> state_;
  TempFolder dir_;
};

TEST_F(ReportPdfCommands, OpeningKeepsThePdfUnderTheRequestedId) {
  const Uuid id = Uuid::random_v4();
  const auto first = open(id);
  const auto second = open(id);
  EXPECT_NE(first["handle"], second["handle"]);
  EXPECT_NE(first["url"], second["url"]);
  for (const auto& issued : {first, second}) {
    // The header names another report; the request's id wins.
    EXPECT_EQ(issued["reportId"], id.to_string());
    EXPECT_EQ(issued["fileName"], "laudo-" + id.to_string() + ".pdf");
    EXPECT_EQ(issued["chargedCents"], 0);
    EXPECT_TRUE(issued["balanceCents"].is_null());
  }
  const auto requests = server_->requests();
  EXPECT_EQ(requests.back().path, "/reports/" + id.to_string() + "/pdf");
  auto bytes = state_->pdf_store.get(*Uuid::parse(first["handle"].get<std::string>()));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(**bytes, "%PDF-1.7 of /reports/" + id.to_string() + "/pdf");
  // Keys in the IssuedReport's own order.
  auto text = open_report_pdf(*state_->api, state_->pdf_store, id);
  EXPECT_EQ(text->rfind("{\"handle\":", 0), 0u);
  EXPECT_NE(text->find("\"url\":"), std::string::npos);
  EXPECT_LT(text->find("\"fileName\""), text->find("\"chargedCents\""));
}

TEST_F(ReportPdfCommands, OpeningRefusals) {
  server_->on_prefix("GET", "/reports/", [](const fake::Request&) {
    return fake::Reply::text(200, "<html>not a pdf</html>", "text/html");
  });
  auto unusable = open_report_pdf(*state_->api, state_->pdf_store, Uuid::random_v4());
  ASSERT_FALSE(unusable.ok());
  EXPECT_EQ(unusable.error().code, "report_copy_unavailable");
  EXPECT_EQ(unusable.error().message,
            "Não foi possível abrir esta cópia agora. Tente novamente; o laudo continua guardado e a "
            "reentrega não gera cobrança.");
  state_->api->clear_session().ok();
  EXPECT_EQ(open_report_pdf(*state_->api, state_->pdf_store, Uuid::random_v4()).error().code, "unauthorized");
}

TEST_F(ReportPdfCommands, SavingACopy) {
  const auto issued = open(Uuid::random_v4());
  const Uuid handle = *Uuid::parse(issued["handle"].get<std::string>());
  const std::string target = (dir_.path() / "copia.pdf").string();

  dialogs_->answer_save(std::nullopt);
  EXPECT_EQ(save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle).value(), false);
  EXPECT_FALSE(std::filesystem::exists(target));
  const auto calls = dialogs_->save_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Salvar cópia do laudo");
  EXPECT_EQ(issued["fileName"], calls[0].file_name);
  ASSERT_EQ(calls[0].filters.size(), 1u);
  EXPECT_EQ(calls[0].filters[0].name, "Documento PDF");
  EXPECT_EQ(calls[0].filters[0].extensions, std::vector<std::string>{"pdf"});

  dir_.write("copia.pdf", std::string(100000, 'o'));  // an older, longer file is replaced
  std::filesystem::permissions(target,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  dialogs_->answer_save(target);
  EXPECT_EQ(save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle).value(), true);
  EXPECT_EQ(TempFolder::read(target), **state_->pdf_store.get(handle));
  EXPECT_EQ(std::filesystem::status(target).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "the replaced file's permissions";
  EXPECT_TRUE(state_->pdf_store.get(handle).ok());  // still kept
}

TEST_F(ReportPdfCommands, SaveFailures) {
  const Uuid handle = *Uuid::parse(open(Uuid::random_v4())["handle"].get<std::string>());
  const auto folder = dir_.path() / "pasta";
  std::filesystem::create_directory(folder);
  const std::string file = dir_.write("nota.txt", "n");
  for (const std::string& path :
       {(dir_.path() / "no-such-folder" / "a.pdf").string(), folder.string(), file + "/a.pdf"}) {
    dialogs_->answer_save(path);
    auto saved = save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle);
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error().code, "save_failed");
    EXPECT_EQ(saved.error().message, "Não foi possível salvar o PDF.");
  }
  // A folder chosen as the file: what was written beside it went away again.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"nota.txt", "pasta"}));
  auto unknown = save_report_pdf(state_->pdf_store, state_->dialogs.get(), Uuid::random_v4());
  EXPECT_EQ(unknown.error().code, "pdf_not_found");
}

// A save that fails part-way leaves under the chosen name what stood there before, whole, or
// nothing, and nothing beside it: a torn copy could later be sent to the patient.
TEST_F(ReportPdfCommands, AFailedSaveLeavesNoTornCopy) {
  const std::string pdf = "%PDF-1.7\n" + std::string(64 * 1024, 'n');
  server_->on_prefix("GET", "/reports/", [pdf](const fake::Request&) {
    fake::Reply reply = fake::Reply::text(200, pdf, "application/pdf");
    reply.headers.push_back({"x-quillora-charged-cents", "0"});
    return reply;
  });
  const Uuid handle = *Uuid::parse(open(Uuid::random_v4())["handle"].get<std::string>());
  ASSERT_EQ(**state_->pdf_store.get(handle), pdf);
  const std::string older(8 * 1024, 'o');

  struct Case {
    const char* name;
    bool has_older;
    bool read_only;  // else the folder fills while the copy is written
  };
  for (const Case& c : {Case{"fills, no older copy", false, false}, Case{"fills, older copy", true, false},
                        Case{"read-only, older copy", true, true}}) {
    SCOPED_TRACE(c.name);
    MountedTmpfs folder("16k");  // four pages: room for the older copy, not for the new one
    if (!folder.refusal().empty()) GTEST_SKIP() << folder.refusal();
    const std::string target = (folder.path() / "laudo.pdf").string();
    if (c.has_older) {
      std::ofstream(target, std::ios::binary) << older;
      ASSERT_EQ(TempFolder::read(target), older);
    }
    if (c.read_only) {
      ASSERT_TRUE(folder.make_read_only());
    }

    dialogs_->answer_save(target);
    auto saved = save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, "save_failed");
    EXPECT_EQ(saved.error().message, "Não foi possível salvar o PDF.");
    if (c.has_older) {
      EXPECT_EQ(folder.names(), std::vector<std::string>{"laudo.pdf"});
      EXPECT_TRUE(TempFolder::read(target) == older) << "the older copy was not kept whole";
    } else {
      EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
  }
}

TEST_F(ReportPdfCommands, APdfEvictedWhileTheDialogIsOpenIsStillWritten) {
  const Uuid handle = *Uuid::parse(open(Uuid::random_v4())["handle"].get<std::string>());
  const std::string expected = **state_->pdf_store.get(handle);
  const std::string target = (dir_.path() / "evicted.pdf").string();
  dialogs_->answer_save(target);
  dialogs_->while_saving = [&] {
    for (int i = 0; i < 4; ++i) open(Uuid::random_v4());  // four newer PDFs evict it
  };
  EXPECT_EQ(save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle).value(), true);
  EXPECT_EQ(TempFolder::read(target), expected);
  dialogs_->while_saving = nullptr;
  // Evicted for good now.
  EXPECT_EQ(save_report_pdf(state_->pdf_store, state_->dialogs.get(), handle).error().code, "pdf_not_found");
}

}  // namespace
}  // namespace quillora::testing
