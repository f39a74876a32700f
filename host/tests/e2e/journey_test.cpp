// The whole journey of a new physician in the real window, against the demo service in its own
// process, with the session in the real Secret Service and dictation through the real sound
// server: sign-in by one-time code, consent, profile set-up with a drawn signature, a clinic with
// a logo, a patient, a new report written, dictated and scanned into, identified and issued, its
// copy saved, the history, a rectification of the account's form report through the final
// review, sign-out, and the restarts. The balance and the ledger are checked after each emission.
// The program runs with XDG folders of its own: after the whole journey neither WebKit nor the
// file dialogs have written anything there (no website data, no recent files naming the
// patient's exam, the logo or the saved copy), and its web process ran confined throughout.
// Every step leaves a screenshot in <build>/host/tests/e2e/screenshots/journey_in_the_real_window/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/file_dialog_answers.hpp"
#include "e2e/issued_pdf.hpp"
#include "e2e/speech_signal.hpp"
#include "e2e/window_fixture.hpp"
#include "support/process_confinement.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The demo's terms: every account starts with this credit, and a report costs this much.
constexpr long kStartingCents = 15000;
constexpr long kReportCents = 1490;

constexpr const char* kPhone = "31988887777";
constexpr const char* kDoctor = "Carla Menezes Rocha";
constexpr const char* kClinic = "Clínica Horizonte Imagem";
constexpr const char* kPatient = "Luíza Fernandes Prado";
constexpr const char* kPatientCpf = "11144477735";
constexpr const char* kWritten = "Tireoide de dimensões normais, contornos regulares e parênquima homogêneo.";
constexpr const char* kDictated =
    "Exame realizado sem intercorrências.";  // the demo's sentence per second of speech

// The text of the paper editor as the physician reads it.
constexpr const char* kPaperText = R"(
  const paper = [...document.querySelectorAll('[role=textbox]')].find((el) => el.getAttribute('aria-label') === 'Laudo');
  return paper === undefined ? null : paper.innerText;)";

// Whether the viewer's first page shows anything but white.
constexpr const char* kPageDrawn = R"(
  const canvas = document.querySelector('canvas[aria-label="Página 1 do PDF"]');
  if (!canvas || canvas.width === 0) return false;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i + 3] !== 0 && (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250)) return true;
  return false;)";

class JourneyTest : public WindowTest {
 protected:
  JourneyTest() : WindowTest("journey_in_the_real_window") {}

  void shot(const std::string& name) { ASSERT_TRUE(page_->shot(name)) << page_->why(); }

  void find_menu() {
    const auto found = page_->find({"complementary", "Menu do Quillora"});
    ASSERT_TRUE(found) << page_->why();
    menu_ = *found;
  }

  // What a host command answers, as the front end receives it; fails the test on an error.
  json command(const std::string& name, const json& args = json::object()) {
    const json reply = page_->invoke(name, args);
    EXPECT_TRUE(reply.is_object() && reply.value("ok", false))
        << name << ": " << reply.dump() << page_->why();
    return reply.is_object() ? reply.value("value", json()) : json();
  }

  // The balance the account summary gives, and the ledger's entries.
  long balance() { return command("get_me").at("account").at("balance_cents").get<long>(); }
  json ledger() { return command("get_ledger"); }

  // The home's count of reports the balance pays for.
  void expect_reports_affordable(long count) {
    ASSERT_TRUE(page_->find({"region", "Resumo da conta"})) << page_->why();
    EXPECT_TRUE(page_->until(R"(
      const summary = document.querySelector('section[aria-label="Resumo da conta"]');
      const terms = [...summary.querySelectorAll('dt')];
      const term = terms.find((dt) => dt.textContent.trim() === 'Laudos disponíveis');
      return term !== undefined && term.nextElementSibling.textContent.trim() === arguments[0];)",
                             json::array({std::to_string(count)})))
        << page_->why();
  }

  // The issued copy in the viewer, its first page drawn; the URL it was read from.
  std::string issued_copy() {
    Page& page = *page_;
    EXPECT_TRUE(page.find(heading("Conferir documento"))) << page.why();
    EXPECT_TRUE(page.until(kPageDrawn)) << page.why();
    const json opened = page.eval("return window.__opened;");
    EXPECT_TRUE(opened.is_array() && opened.size() == 1) << opened.dump();
    return opened.is_array() && !opened.empty() ? opened.back().get<std::string>() : std::string();
  }

  // Until the paper holds every one of these texts.
  bool paper_holds(const std::vector<std::string>& parts) {
    return page_->until(
        std::string("const text = (function () {") + kPaperText +
            "})(); return text !== null && arguments[0].every((part) => text.includes(part));",
        json::array({parts}));
  }

  // The rows of the history, as their buttons read.
  json history_rows() {
    if (!page_->find({"region", "Laudos emitidos"})) return json();
    return page_->eval(R"(
      return [...document.querySelectorAll('section[aria-label="Laudos emitidos"] li > button:first-child')]
        .map((row) => row.innerText.replace(/\s+/g, ' ').trim());)");
  }

  // The program's cache, data, configuration and state folders, private to the walk.
  std::vector<std::pair<std::string, std::string>> own_folders() const {
    std::vector<std::pair<std::string, std::string>> env;
    for (const auto& [name, folder] : kFolders) {
      fs::create_directories(folders_.path() / folder);
      env.emplace_back(name, (folders_.path() / folder).string());
    }
    return env;
  }
  void start() { ASSERT_NO_FATAL_FAILURE(start_program({fixture_.argument()}, own_folders())); }

  // The desktop's recent files as another program left them (GTK's own format).
  static constexpr const char* kRecentFiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/carla/Documentos/escala%20de%20plant%C3%B5es.odt" added="2026-12-01T10:00:00.000000Z" modified="2026-12-01T10:00:00.000000Z" visited="2026-12-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="LibreOffice" exec="&apos;soffice %u&apos;" modified="2026-12-01T10:00:00.000000Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";
  fs::path recent_files() const { return folders_.path() / "data" / "recently-used.xbel"; }

  // Everything written under those folders but the recent files. libpulse (the dictation's
  // capture) makes the sound server's shared key when the desktop has none.
  std::vector<std::string> written() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folders_.path())) {
      if (entry.is_directory() || entry.path() == recent_files()) continue;
      const std::string file = fs::relative(entry.path(), folders_.path());
      if (file != "config/pulse/cookie") files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // The web process runs in WebKit's sandbox: namespaces of its own and a system-call filter.
  // WebDriver reaches this program through WebKit's remote inspector, for which WebKitGTK after
  // 2.50 (2.54 on Debian 13) leaves the web process on the program's network; the release
  // program, which never keeps the inspector, is checked for a network of its own in
  // release_program_test.cpp.
  void expect_confined_web_process() {
    const pid_t program = std::stoi(read_file(fixture_.path() / "pid"));
    const auto web = named_in_tree(program, "WebKitWebProces");
    ASSERT_FALSE(web.empty()) << "no web process below the program";
    for (const pid_t pid : web) {
      EXPECT_EQ(status_field(pid, "Seccomp"), "2");
      EXPECT_EQ(status_field(pid, "NoNewPrivs"), "1");
      const auto shared = shared_namespaces(pid, program);
      for (const char* kind : {"mnt", "pid"}) {
        EXPECT_EQ(std::count(shared.begin(), shared.end(), kind), 0) << "shares the program's " << kind;
      }
    }
  }

  static constexpr std::pair<const char*, const char*> kFolders[] = {{"XDG_CACHE_HOME", "cache"},
                                                                     {"XDG_DATA_HOME", "data"},
                                                                     {"XDG_CONFIG_HOME", "config"},
                                                                     {"XDG_STATE_HOME", "state"}};
  FixtureFolder fixture_{"journey"};
  FixtureFolder folders_{"journey-home"};
  FileDialogAnswers dialogs_{fixture_.path()};
  json menu_;
};

TEST_F(JourneyTest, ANewPhysicianFromSignInToTheIssuedReportItsRectificationAndARestart) {
  if (!test_sound_server()) GTEST_SKIP() << "no test sound server in this run";
  fs::create_directories(recent_files().parent_path());
  std::ofstream(recent_files(), std::ios::binary) << kRecentFiles;
  ASSERT_NO_FATAL_FAILURE(start());
  Page& page = *page_;

  // Sign-in by one-time code: a phone the service has never seen makes a new account.
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(expect_confined_web_process());
  ASSERT_NO_FATAL_FAILURE(shot("01-sign-in"));
  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(page, kPhone));
  EXPECT_TRUE(token_stored()) << "the session's refresh token is not in the Secret Service";
  ASSERT_NO_FATAL_FAILURE(shot("02-consent"));
  ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();

  // Profile set-up with a drawn signature.
  ASSERT_TRUE(page.find(heading("Configure seu perfil"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), kDoctor)) << page.why();
  ASSERT_TRUE(page.type(field("CRM"), "654321")) << page.why();
  ASSERT_TRUE(page.click(option("MG — Minas Gerais"))) << page.why();
  ASSERT_TRUE(page.draw({"application", "Área para desenhar assinatura"}, handwritten_signature()))
      << page.why();
  ASSERT_TRUE(until_enabled("Salvar e continuar")) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("03-profile"));
  ASSERT_TRUE(page.click(button("Salvar e continuar"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(expect_reports_affordable(kStartingCents / kReportCents));
  ASSERT_NO_FATAL_FAILURE(find_menu());
  const json signature = command("get_doctor_signature");
  ASSERT_TRUE(signature.is_object() && !signature.value("strokes", json::array()).empty())
      << signature.dump();
  EXPECT_EQ(balance(), kStartingCents);
  const json opening = ledger();
  ASSERT_EQ(opening.size(), 1u) << opening.dump();
  EXPECT_EQ(opening[0]["kind"], "credit");
  EXPECT_EQ(opening[0]["amount_cents"], kStartingCents);
  ASSERT_NO_FATAL_FAILURE(shot("04-home"));

  // A clinic of her own, with its logo picked through the real file dialog; added, it is the active one.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Clínicas", true));
  ASSERT_TRUE(page.click(button("Adicionar clínica"))) << page.why();
  ASSERT_TRUE(page.until("return document.getElementById('clinic-name').value === 'Nova clínica';"))
      << page.why();
  page.eval("document.getElementById('clinic-name').select();");
  ASSERT_TRUE(page.type(field("Nome da clínica"), kClinic)) << page.why();
  ASSERT_TRUE(page.type(field("WhatsApp"), "31999990002")) << page.why();
  ASSERT_TRUE(page.type(field("Endereço"), "Rua da Bahia, 1200 - Belo Horizonte, MG")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar"))) << page.why();
  ASSERT_TRUE(page.find(text(kClinic))) << page.why();
  ASSERT_NO_FATAL_FAILURE(write_picture(fixture_.path() / "logo.jpg", 160, 90));
  dialogs_.choose({fixture_.path() / "logo.jpg"});
  ASSERT_TRUE(page.click(button("Adicionar logo"))) << page.why();
  const auto logo_dialog = dialogs_.next_shown();
  ASSERT_TRUE(logo_dialog);
  ASSERT_EQ(logo_dialog->answer, "accepted") << logo_dialog->error;
  ASSERT_TRUE(page.until(shown_image, json::array({"Logo da clínica"}))) << page.why();
  const json clinic = command("get_me").at("clinic");
  EXPECT_EQ(clinic["name"], kClinic);
  EXPECT_EQ(clinic["has_logo"], true);
  ASSERT_NO_FATAL_FAILURE(shot("05-clinic-with-logo"));

  // A patient registered with her CPF.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Pacientes"));
  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), kPatient)) << page.why();
  ASSERT_NO_FATAL_FAILURE(set_date("patient-birthdate", "1991-08-24"));
  ASSERT_TRUE(page.type(field("CPF opcional"), kPatientCpf)) << page.why();
  ASSERT_TRUE(page.click(button("Salvar paciente"))) << page.why();
  ASSERT_TRUE(page.find(text(kPatient))) << page.why();
  const json registered = command("search_patients", {{"query", "111.444.777-35"}}).at("patients");
  ASSERT_EQ(registered.size(), 1u) << registered.dump();
  const std::string patient_id = registered[0]["id"];
  ASSERT_NO_FATAL_FAILURE(shot("06-patient"));

  // "Novo laudo", a kind, then the clinic: the paper carries the clinic's header.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Novo laudo"));
  ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("07-clinic-chooser"));
  ASSERT_TRUE(page.click(button(kClinic))) << page.why();
  ASSERT_TRUE(page.until(
      "return document.querySelector('[data-testid=clinic-header]')?.innerText.includes(arguments[0]);",
      json::array({kClinic})))
      << page.why();

  // Written on the paper, then dictated: the known speech signal reaches the service.
  ASSERT_TRUE(page.type({"textbox", "Laudo"}, kWritten)) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("08-written"));
  ASSERT_TRUE(page.click(button("Ditar conclusão"))) << page.why();
  ASSERT_TRUE(page.find(heading("Captura de voz"))) << page.why();
  {
    std::string error;
    const auto speech = speak_into_test_microphone(error);
    ASSERT_TRUE(speech) << error;
    ASSERT_TRUE(page.until(
        "return document.querySelector('[data-testid=captured-speech]')?.innerText.includes(arguments[0]);",
        json::array({kDictated})))
        << page.why();
    ASSERT_NO_FATAL_FAILURE(shot("09-dictating"));
    ASSERT_TRUE(page.click(button("Ok"))) << page.why();
    EXPECT_FALSE(speech->failed());
  }
  ASSERT_TRUE(paper_holds({kWritten, kDictated})) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("10-dictated"));

  // A further exam image scanned in: its measurements go on top of the text.
  ASSERT_NO_FATAL_FAILURE(write_picture(fixture_.path() / "exame.jpg", 320, 240));
  dialogs_.choose({fixture_.path() / "exame.jpg"});
  ASSERT_TRUE(page.click(button("Escanear nova imagem"))) << page.why();
  const auto scan_dialog = dialogs_.next_shown();
  ASSERT_TRUE(scan_dialog);
  EXPECT_EQ(scan_dialog->title, "Selecionar imagens ou arquivos PDF do exame");
  ASSERT_EQ(scan_dialog->answer, "accepted") << scan_dialog->error;
  ASSERT_TRUE(paper_holds({"Lobo direito (longitudinal)", kWritten, kDictated})) << page.why();
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("11-scanned"));

  // The patient step: the reading named someone else and no birth date, so she is identified
  // as registered, and the service resolves her to that record.
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  page.eval("document.getElementById('patient-name-extracted').select();");
  ASSERT_TRUE(page.type(field("Nome"), kPatient)) << page.why();
  ASSERT_TRUE(page.type(field("Nascimento"), "24081991")) << page.why();
  ASSERT_TRUE(page.type(field("CPF opcional"), kPatientCpf)) << page.why();
  EXPECT_TRUE(
      page.until("return document.getElementById('patient-name-extracted').value === arguments[0] && "
                 "document.getElementById('patient-birthdate-iso-extracted').value === '24/08/1991' && "
                 "document.getElementById('patient-cpf-extracted').value === '111.444.777-35';",
                 json::array({kPatient})))
      << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("12-patient-step"));

  // "Conferir laudo": checked, then issued at once; the copy opens in the viewer.
  ASSERT_FALSE(page.eval(std::string(kRecordOpened) + "return true;").is_null()) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  const std::string url = issued_copy();
  ASSERT_EQ(url.rfind("quillora-pdf://localhost/", 0), 0u) << url;
  const json file_name = page.eval(R"(
    const badge = [...document.querySelectorAll('span, div')].find((el) => /^laudo-[0-9a-f-]{36}\.pdf$/.test(el.textContent.trim()));
    return badge === undefined ? null : badge.textContent.trim();)");
  ASSERT_TRUE(file_name.is_string()) << page.why();
  const std::string report_id = file_name.get<std::string>().substr(6, 36);
  ASSERT_NO_FATAL_FAILURE(shot("13-issued"));

  // One charge: the balance and the ledger say the same.
  EXPECT_EQ(balance(), kStartingCents - kReportCents);
  const json charged = ledger();
  ASSERT_EQ(charged.size(), 2u) << charged.dump();
  EXPECT_EQ(charged[1]["kind"], "debit");
  EXPECT_EQ(charged[1]["amount_cents"], -kReportCents);
  EXPECT_EQ(charged[1]["balance_cents"], kStartingCents - kReportCents);
  EXPECT_EQ(charged[1]["description"], "Laudo emitido: Tireoide");
  // Issued for the registered patient, who was not registered twice.
  const json revision = command("get_report_revision", {{"id", report_id}});
  EXPECT_EQ(revision["patient"]["id"], patient_id) << revision.dump();
  EXPECT_EQ(command("search_patients", {{"query", kPatient}}).at("patients").size(), 1u);

  // "Salvar para compartilhar" through the real save dialog: the file holds the issued bytes.
  ASSERT_NO_FATAL_FAILURE(save_copy(*session_, page, dialogs_, fixture_.path() / "compartilhar", url,
                                    file_name.get<std::string>()));
  ASSERT_NO_FATAL_FAILURE(shot("14-saved"));

  // "Concluir": home, where the balance pays for one report less.
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(expect_reports_affordable((kStartingCents - kReportCents) / kReportCents));
  ASSERT_NO_FATAL_FAILURE(shot("15-home-after-the-charge"));

  // The history: the new report first, then the form report every new account starts with.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Histórico"));
  const json rows = history_rows();
  ASSERT_TRUE(rows.is_array() && rows.size() == 2u) << rows.dump() << page.why();
  EXPECT_EQ(rows[0].get<std::string>().rfind("Tireoide IG não informada · ", 0), 0u) << rows.dump();
  EXPECT_EQ(rows[1].get<std::string>().rfind("Obstétrico 2º/3º trim. ", 0), 0u) << rows.dump();
  ASSERT_NO_FATAL_FAILURE(shot("16-history"));

  // "Retificar laudo" of that form report, through the final review; a rectification is not charged.
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  const auto selected = page.find({"region", "Paciente selecionada"});
  ASSERT_TRUE(selected) << page.why();
  EXPECT_TRUE(page.find({"text", kSeededPatient, *selected})) << page.why();
  EXPECT_EQ(page.eval("return document.getElementById('technical-conclusion').value;"), kSeededConclusion);
  ASSERT_TRUE(page.click(option("Correção"))) << page.why();
  ASSERT_TRUE(until_recalculated()) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("17-rectification"));
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Conferência final"})) << page.why();
  ASSERT_NO_FATAL_FAILURE(shot("18-final-review"));
  ASSERT_FALSE(page.eval(std::string(kRecordOpened) + "return true;").is_null()) << page.why();
  ASSERT_TRUE(page.click(button("Gerar PDF"))) << page.why();
  ASSERT_FALSE(issued_copy().empty());
  ASSERT_NO_FATAL_FAILURE(shot("19-rectification-issued"));
  EXPECT_EQ(balance(), kStartingCents - kReportCents);
  EXPECT_EQ(ledger(), charged) << "the rectification changed the ledger";
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Histórico"));
  const json rectified = history_rows();
  ASSERT_TRUE(rectified.is_array() && rectified.size() == 3u) << rectified.dump() << page.why();
  EXPECT_EQ(rectified[0].get<std::string>().rfind("Obstétrico 2º/3º trim. ", 0), 0u) << rectified.dump();
  EXPECT_NE(rectified[0].get<std::string>().find(" · Correção"), std::string::npos) << rectified.dump();
  ASSERT_NO_FATAL_FAILURE(shot("20-history-rectified"));

  // Sign-out: back to the sign-in, and the stored session is gone.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Perfil", true));
  ASSERT_TRUE(page.click(button("Sair da conta"))) << page.why();
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  EXPECT_FALSE(token_stored()) << "the refresh token outlived the sign-out";
  ASSERT_NO_FATAL_FAILURE(shot("21-signed-out"));

  // A restart after the sign-out resumes nothing; signing in again needs no set-up.
  ASSERT_NO_FATAL_FAILURE(start());
  Page& second = *page_;
  ASSERT_TRUE(second.find(field("Celular com DDD"))) << second.why();
  ASSERT_NO_FATAL_FAILURE(shot("22-restart-signed-out"));
  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(second, kPhone));
  ASSERT_TRUE(second.click(button("Autorizar envio à IA e continuar"))) << second.why();
  ASSERT_NO_FATAL_FAILURE(expect_reports_affordable((kStartingCents - kReportCents) / kReportCents));
  EXPECT_EQ(second.eval("return document.getElementById('profile-full-name');"), nullptr)
      << "the saved profile was asked for again";
  ASSERT_NO_FATAL_FAILURE(shot("23-signed-in-again"));

  // The next restart resumes that session: the consent again, then her home, her history.
  ASSERT_NO_FATAL_FAILURE(start());
  Page& third = *page_;
  ASSERT_TRUE(third.find(heading("Autorizar envio de dados à IA"))) << third.why();
  EXPECT_EQ(third.eval("return document.getElementById('login-phone');"), nullptr) << "the sign-in was shown";
  ASSERT_TRUE(third.click(button("Autorizar envio à IA e continuar"))) << third.why();
  ASSERT_NO_FATAL_FAILURE(expect_reports_affordable((kStartingCents - kReportCents) / kReportCents));
  ASSERT_NO_FATAL_FAILURE(find_menu());
  ASSERT_NO_FATAL_FAILURE(open_sidebar(menu_));
  EXPECT_TRUE(third.find({"text", kDoctor, menu_})) << third.why();
  EXPECT_TRUE(third.find({"text", "CRM 654321/MG", menu_})) << third.why();
  ASSERT_NO_FATAL_FAILURE(shot("24-resumed"));
  ASSERT_TRUE(third.click(button("Histórico", menu_))) << third.why();
  ASSERT_TRUE(third.find(heading("Histórico", 1))) << third.why();
  ASSERT_NO_FATAL_FAILURE(close_sidebar(menu_));
  EXPECT_EQ(history_rows().size(), 3u);
  EXPECT_EQ(ledger(), charged);
  ASSERT_NO_FATAL_FAILURE(shot("25-resumed-history"));

  // Three runs of the program, two picks and a save: nothing under its folders, and the
  // desktop's recent files as they were, with none of the walk's files and nothing erased.
  EXPECT_EQ(written(), std::vector<std::string>{});
  EXPECT_EQ(read_file(recent_files()), kRecentFiles);
}

}  // namespace
}  // namespace quillora::testing
