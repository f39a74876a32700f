// The history and the PDF viewer in the real window, against the demo service: a report issued
// through the host commands is listed, its copy opens from the private PDF scheme and is drawn,
// its words lie in a selectable text layer over the drawing, "Salvar para compartilhar" writes
// the PDF's bytes through the real save dialog, "Concluir" releases the copy, a copy gone from the
// store shows the copy's text, "Retificar laudo" over an open review asks first, and signing out
// leaves no copy in the host. Screenshots go to <build>/host/tests/e2e/screenshots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "e2e/demo_service_process.hpp"
#include "e2e/file_dialog_answers.hpp"
#include "e2e/issued_pdf.hpp"
#include "e2e/page.hpp"
#include "e2e/window_fixture.hpp"
#include "images/data_url.hpp"
#include "images/image.hpp"
#include "images/jpeg_encoder.hpp"
#include "shell/webdriver_session.hpp"
#include "store/secret_service_store.hpp"
#include "support/file_bytes.hpp"
#include "util/uuid.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Records every URL the page's requests open, and when the row is clicked; then, each frame,
// whether the first page's canvas shows anything but white.
const std::string kWatchOpening = std::string(kRecordOpened) + R"(
  window.__firstPageMs = null;
  document.addEventListener('click', () => {
    const clicked = performance.now();
    const look = () => {
      const canvas = document.querySelector('canvas[aria-label="Página 1 do PDF"]');
      if (canvas && canvas.width > 0) {
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        for (let i = 0; i < data.length; i += 4) {
          if (data[i + 3] !== 0 && (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250)) {
            window.__firstPageMs = performance.now() - clicked;
            return;
          }
        }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, { capture: true, once: true });
  return true;)";

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
    if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
    std::string error;
    service_ = DemoServiceProcess::start(QUILLORA_DEMO_SERVICE_BINARY, error);
    ASSERT_TRUE(service_) << error;
    ASSERT_TRUE(SecretServiceStore().remove());
    session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                        {fixture_.argument(), "--api-base-url=" + service_->base_url()},
                                        {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
                                       error);
    ASSERT_TRUE(session_) << error;
    page_ = std::make_unique<Page>(*session_, fs::path(QUILLORA_TEST_OUTPUT_DIR) / "screenshots");
  }

  void TearDown() override {
    page_.reset();
    session_.reset();
    if (service_) {
      EXPECT_TRUE(SecretServiceStore().remove());
    }
  }

  // A thyroid report as the review would issue it: a scanned worksheet picked through the
  // real open dialog, read by the service, then generated. The viewer's copy is released.
  void issue_report() {
    images::Image image(64, 48, images::PixelLayout::rgb8);
    std::fill(image.data(), image.data() + image.size_bytes(), 120);
    const auto jpeg = images::encode_jpeg(image, 90);
    ASSERT_TRUE(jpeg);
    std::ofstream(fixture_.path() / "planilha.jpg", std::ios::binary) << *jpeg;
    dialogs_.choose({fixture_.path() / "planilha.jpg"});
    const json staged = page_->invoke("pick_worksheet_files", {{"current", json::array()}});
    ASSERT_EQ(staged.value("ok", false), true) << staged.dump() << page_->why();
    ASSERT_TRUE(dialogs_.next_shown());
    const json context = {{"report_kind", "tireoide"}, {"patient_id", "p-9"}};
    const json read =
        page_->invoke("process_worksheet", {{"ids", {staged["value"][0]["id"]}}, {"context", context}});
    ASSERT_EQ(read.value("ok", false), true) << read.dump();
    // A complete review: the service refuses one without a conclusion or a clinic.
    const json me = page_->invoke("get_me", json::object());
    ASSERT_EQ(me.value("ok", false), true) << me.dump();
    const json input = {{"emission_id", Uuid::random_v4().to_string()},
                        {"context", context},
                        {"extracted", read["value"]["extracted"]},
                        {"extracted_original", read["value"]["extracted"]},
                        {"extraction_proof", read["value"]["extraction_proof"]},
                        {"conclusion_override", "Tireoide de dimensões normais."},
                        {"clinic_id", me["value"]["clinic"]["id"]}};
    const json issued = page_->invoke("generate_report", {{"input", input}});
    ASSERT_EQ(issued.value("ok", false), true) << issued.dump();
    report_id_ = issued["value"]["reportId"];
    page_->invoke("discard_report_pdf", {{"handle", issued["value"]["handle"]}});
  }

  void go_to(const std::string& label) {
    const auto menu = page_->find({"complementary", "Menu do Quillora"});
    ASSERT_TRUE(menu) << page_->why();
    ASSERT_TRUE(page_->hover({"complementary", "Menu do Quillora"})) << page_->why();
    ASSERT_TRUE(page_->click(button(label, *menu))) << page_->why();
    ASSERT_TRUE(page_->move_pointer(900, 420)) << page_->why();
  }

  std::optional<json> row() {
    const auto list = page_->find({"region", "Laudos emitidos"});
    if (!list) return std::nullopt;
    return page_->eval("return arguments[0].querySelector('li > button');", json::array({*list}));
  }

  FixtureFolder fixture_{"history"};
  FileDialogAnswers dialogs_{fixture_.path()};
  std::string report_id_;
  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
};

TEST_F(HistoryTest, AnIssuedReportOpensDrawnSavesItsBytesAndIsRectifiedOnlyAfterAsking) {
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  ASSERT_NO_FATAL_FAILURE(issue_report());
  Page& page = *page_;

  ASSERT_NO_FATAL_FAILURE(go_to("Histórico"));
  ASSERT_TRUE(page.find(heading("Histórico", 1))) << page.why();
  auto entry = row();
  ASSERT_TRUE(entry && entry->is_object()) << page.why();
  const json shown =
      page.eval("return arguments[0].innerText.replace(/\\s+/g, ' ').trim();", json::array({*entry}));
  EXPECT_EQ(shown.get<std::string>().rfind("Tireoide IG não informada · ", 0), 0u) << shown;
  EXPECT_TRUE(page.find(button("Retificar laudo"))) << page.why();
  ASSERT_TRUE(page.shot("history-01-list")) << page.why();

  // "Abrir": the copy comes from the private scheme and its page is drawn.
  ASSERT_FALSE(page.eval(kWatchOpening).is_null()) << page.why();
  ASSERT_TRUE(page.click({"button", shown.get<std::string>()})) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  ASSERT_TRUE(page.until("return window.__firstPageMs !== null;")) << page.why();
  std::cout << "first page visible " << page.eval("return window.__firstPageMs;").dump()
            << " ms after the click, first use of the renderer\n";
  const json opened = page.eval("return window.__opened;");
  ASSERT_EQ(opened.size(), 1u) << opened.dump();
  const std::string url = opened[0];
  EXPECT_EQ(url.rfind("quillora-pdf://localhost/", 0), 0u) << url;
  EXPECT_TRUE(page.find(text("laudo-" + report_id_ + ".pdf"))) << page.why();
  ASSERT_TRUE(page.shot("history-02-copy")) << page.why();

  // The copy's words lie over its drawing in the text layer: there for assistive technology, and
  // a drag of the pointer across the title selects it.
  const std::string words =
      "(document.querySelector('canvas[aria-label=\"Página 1 do PDF\"]')?.parentElement"
      "?.querySelector('.text-layer')?.textContent ?? '')";
  ASSERT_TRUE(page.until("return " + words + ".includes('Laudo de ultrassonografia') && " + words +
                         ".includes('Paciente: ');"))
      << page.eval("return " + words + ";").dump();
  ASSERT_TRUE(page.draw(text("Laudo de ultrassonografia"), {{0.02, 0.5}, {0.5, 0.5}, {0.98, 0.5}}))
      << page.why();
  const json selected = page.eval("return window.getSelection().toString();");
  EXPECT_NE(selected.get<std::string>().find("ultrassonografia"), std::string::npos) << selected.dump();

  // "Salvar para compartilhar" through the real save dialog: the file is the PDF's bytes.
  ASSERT_NO_FATAL_FAILURE(save_copy(*session_, page, dialogs_, fixture_.path() / "compartilhar", url,
                                    "laudo-" + report_id_ + ".pdf"));
  ASSERT_TRUE(page.shot("history-03-saved")) << page.why();

  // "Concluir": back to the list; the copy's handle is gone (404, so the load fails).
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();
  EXPECT_EQ(session_->execute_async(kFetchPdf, json::array({url})).value, (json{{"failed", "TypeError"}}));

  // Again, with the renderer and its worker already loaded: a new copy under a new handle.
  ASSERT_FALSE(page.eval(kWatchOpening).is_null()) << page.why();
  ASSERT_TRUE(page.click({"button", shown.get<std::string>()})) << page.why();
  ASSERT_TRUE(page.until("return window.__firstPageMs !== null;")) << page.why();
  std::cout << "first page visible " << page.eval("return window.__firstPageMs;").dump()
            << " ms after the click, opened again\n";
  const json again = page.eval("return window.__opened;");
  ASSERT_EQ(again.size(), 1u) << again.dump();
  EXPECT_NE(again[0], url) << "the same handle was served twice";
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();

  // A copy pushed out of the store before the renderer reads it shows the copy's text.
  ASSERT_FALSE(page.eval(R"(
    const send = XMLHttpRequest.prototype.send;
    XMLHttpRequest.prototype.send = function (...args) {
      XMLHttpRequest.prototype.send = send;
      const handle = this.__url.split('/').pop();
      window.__QUILLORA_INTERNALS__.invoke('discard_report_pdf', { handle }).then(() => send.apply(this, args));
    };
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      this.__url = String(url);
      return open.call(this, method, url, ...rest);
    };
    return true;)")
                   .is_null())
      << page.why();
  ASSERT_TRUE(page.click({"button", shown.get<std::string>()})) << page.why();
  ASSERT_TRUE(page.find(
      text("Não foi possível abrir esta cópia agora. Tente novamente; o laudo continua guardado e a "
           "reentrega não gera cobrança.")))
      << page.why();
  const auto save = page.find(button("Salvar para compartilhar"));
  ASSERT_TRUE(save) << page.why();
  EXPECT_EQ(page.eval("return arguments[0].disabled;", json::array({*save})), true);
  ASSERT_TRUE(page.shot("history-04-copy-gone")) << page.why();
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();

  // "Retificar laudo" over an open review asks first: declining keeps the review.
  ASSERT_NO_FATAL_FAILURE(go_to("Novo laudo"));
  ASSERT_TRUE(page.click({"button", "Tireoide"})) << page.why();
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();  // a new report asks for its clinic first
  ASSERT_NO_FATAL_FAILURE(go_to("Histórico"));
  ASSERT_TRUE(page.click(button("Retificar laudo"))) << page.why();
  ASSERT_TRUE(page.find(text("Descartar a conferência em andamento?"))) << page.why();
  ASSERT_TRUE(page.shot("history-05-rectify-asks")) << page.why();
  ASSERT_TRUE(page.click(button("Continuar a conferência"))) << page.why();
  EXPECT_TRUE(
      page.until("return !document.body.innerText.includes('Descartar a conferência em andamento?');"))
      << page.why();
  ASSERT_NO_FATAL_FAILURE(go_to("Novo laudo"));
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();  // a new report asks for its clinic first

  // Confirming discards it and reopens the issued report for rectification.
  ASSERT_NO_FATAL_FAILURE(go_to("Histórico"));
  ASSERT_TRUE(page.click(button("Retificar laudo"))) << page.why();
  ASSERT_TRUE(page.click(button("Descartar e retificar"))) << page.why();
  ASSERT_TRUE(page.find(field("Classificação da retificação"))) << page.why();
  ASSERT_TRUE(page.find(heading("Tireoide", 1))) << page.why();
  ASSERT_TRUE(page.shot("history-06-rectification")) << page.why();

  // Signing out leaves no copy behind: one open in the viewer is released on the way out.
  ASSERT_NO_FATAL_FAILURE(go_to("Histórico"));
  ASSERT_FALSE(page.eval(kWatchOpening).is_null()) << page.why();
  ASSERT_TRUE(page.click({"button", shown.get<std::string>()})) << page.why();
  ASSERT_TRUE(page.until("return window.__firstPageMs !== null;")) << page.why();
  const json last = page.eval("return window.__opened;");
  ASSERT_EQ(last.size(), 1u) << last.dump();
  ASSERT_EQ(session_->execute_async(kFetchPdf, last).value["status"], 200);
  ASSERT_NO_FATAL_FAILURE(go_to("Configurações"));
  ASSERT_TRUE(page.click(button("Sair da conta"))) << page.why();
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  EXPECT_EQ(session_->execute_async(kFetchPdf, last).value, (json{{"failed", "TypeError"}}));
}

}  // namespace
}  // namespace quillora::testing
