// A report from sign-in to its issued copy with the keyboard alone, in the real window (WebKitGTK)
// against the demo service: every action is a Tab, a typed text or a key; at every stop the focus
// is visible and where the physician expects it, the PDF's pages scroll from the keyboard, and
// axe-core finds no serious or critical fault on each screen, nor the accessibility tree over
// AT-SPI an unnamed control or an empty heading, and each focus move reaches AT-SPI on a named
// element. Screenshots, axe's table and the tree's go to <build>/host/tests/e2e/screenshots/keyboard/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/screen_reader_stops.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kClinic = "Clínica Quillora Demonstração";
constexpr const char* kTab = "\uE004";
constexpr const char* kEnter = "\uE007";
constexpr const char* kPageDown = "\uE00F";
constexpr const char* kEnd = "\uE010";

// The focused element: its id, its accessible name (close to what assistive technology reads)
// and whether it shows a focus mark (an outline or a ring).
constexpr const char* kFocused = R"(
  const el = document.activeElement;
  if (!el || el === document.body) return { id: '', name: '', marked: false };
  const norm = (t) => (t ?? '').replace(/\s+/g, ' ').trim();
  const by = el.getAttribute('aria-labelledby');
  const name = el.hasAttribute('aria-label') ? norm(el.getAttribute('aria-label'))
    : by ? norm(by.split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? '').join(' '))
    : el.labels && el.labels.length > 0 ? norm(el.labels[0].textContent) : norm(el.innerText ?? el.textContent);
  const style = getComputedStyle(el);
  const marked = el.matches(':focus-visible') &&
    ((style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none');
  return { id: el.id, name, marked };)";

// axe-core, injected once per document, on the document once its transitions have ended: a
// panel still fading in would have its text measured half-transparent (seen on a busy machine).
constexpr const char* kAudit = R"(
  const done = arguments[arguments.length - 1];
  const settling = document.getAnimations()
    .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity)
    .map((a) => a.finished.catch(() => undefined));
  Promise.all(settling).then(() => window.axe.run(document, { resultTypes: ['violations'] })).then(
    (results) => done(results.violations.map((v) => ({
      rule: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }))),
    (error) => done({ error: String(error) }));)";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeyboardWalkTest : public WindowTest {
 protected:
  KeyboardWalkTest() : WindowTest("keyboard") {}

  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(stops_.connected()) << stops_.why();
  }

  void TearDown() override {
    std::filesystem::create_directories(shots_);
    std::ofstream(shots_ / "axe-webkitgtk.md") << table_.str();
    std::ofstream(shots_ / "tree-webkitgtk.md") << stops_.table();
    WindowTest::TearDown();
  }

  // Key presses in order to whatever has the focus; each string is one key.
  bool press(const std::vector<std::string>& keys) {
    const bool pressed = page_->press(keys);
    EXPECT_TRUE(pressed) << page_->why();
    return pressed;
  }

  // Typed into the focused element, a key per character.
  bool type_here(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      keys.push_back(text.substr(i, length));
      i += length;
    }
    return press(keys);
  }

  json focused() { return page_->eval(kFocused); }

  // Tab until the focus is on the element whose name starts with `name`, at most `limit`
  // presses; the element must show its focus mark.
  void tab_to(const std::string& name, int limit = 60) {
    for (int presses = 0; presses < limit; ++presses) {
      ASSERT_TRUE(press({kTab}));
      const json now = focused();
      if (now.is_object() && now.value("name", std::string()).rfind(name, 0) == 0) {
        EXPECT_TRUE(now.value("marked", false)) << "no focus mark on " << now.dump();
        return;
      }
    }
    FAIL() << "Tab never reached \"" << name << "\"; the focus is on " << focused().dump();
  }

  // Until the focus is on the element of that id (a screen's title, say), which a screen reader
  // is told of by name.
  void expect_focus_on(const std::string& id) {
    EXPECT_TRUE(page_->until("return document.activeElement?.id === arguments[0];", json::array({id})))
        << "the focus is on " << focused().dump() << "; " << page_->why();
    stops_.focus_after(*page_, "the move to #" + id);
  }

  // axe-core on the screen as shown: no serious or critical finding, nor a moderate one; and
  // the accessibility tree a screen reader reads.
  void audit(const std::string& screen) {
    stops_.stop(screen);
    if (page_->eval("return 'axe' in window;") != true) {
      static const std::string source = read_file(QUILLORA_AXE_SOURCE);
      ASSERT_FALSE(source.empty()) << "axe-core is not at " << QUILLORA_AXE_SOURCE;
      const auto injected = session_->execute(source + "\nreturn 'axe' in window;");
      ASSERT_TRUE(injected.ok && injected.value == true) << injected.value.dump().substr(0, 400);
    }
    const auto reply = session_->execute_async(kAudit);
    ASSERT_TRUE(reply.ok && reply.value.is_array()) << reply.value.dump().substr(0, 400);
    std::string findings;
    json blocking = json::array();
    for (const auto& violation : reply.value) {
      const std::string impact = violation.value("impact", std::string());
      findings += (findings.empty() ? "" : ", ") + violation.value("rule", std::string()) + " (" + impact +
                  ", " + std::to_string(violation["nodes"].size()) + ")";
      if (impact != "minor") blocking.push_back(violation);
    }
    table_ << "| " << screen << " | " << (findings.empty() ? "—" : findings) << " |\n";
    EXPECT_TRUE(blocking.empty()) << screen << ": " << blocking.dump(2);
  }

  void shot(const std::string& name) { EXPECT_TRUE(page_->shot(name)) << page_->why(); }

  // The PDF's pages take the focus one Tab on and scroll from the keyboard, to their end.
  void read_pdf_by_keyboard() {
    ASSERT_TRUE(page_->until(R"(
      const canvas = document.querySelector('canvas[aria-label="Página 1 do PDF"]');
      return canvas !== null && canvas.width > 0;)"))
        << page_->why();
    ASSERT_NO_FATAL_FAILURE(tab_to("Visualização interna do PDF", 10));
    constexpr const char* kScroll = R"(
      const area = document.querySelector('section[aria-label="Visualização interna do PDF"]');
      return { top: area.scrollTop, end: area.scrollHeight - area.clientHeight };)";
    const json before = page_->eval(kScroll);
    ASSERT_GT(before.value("end", 0.0), 0.0) << "the pages fit: nothing to scroll " << before.dump();
    ASSERT_TRUE(press({kPageDown}));
    EXPECT_TRUE(page_->until(R"(
      const area = document.querySelector('section[aria-label="Visualização interna do PDF"]');
      return area.scrollTop > 0;)"))
        << page_->why();
    ASSERT_TRUE(press({kEnd}));
    EXPECT_TRUE(page_->until(R"(
      const area = document.querySelector('section[aria-label="Visualização interna do PDF"]');
      return area.scrollTop >= area.scrollHeight - area.clientHeight - 1;)"))
        << page_->why();
  }

  ScreenReaderStops stops_;
  std::ostringstream table_{"| Screen (WebKitGTK) | findings (impact, elements) |\n|---|---|\n",
                            std::ios::ate};
};

TEST_F(KeyboardWalkTest, AReportFromSignInToItsIssuedCopyWithTheKeyboardAlone) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;

  // Sign-in: the number's field has the focus; Enter sends the form.
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  expect_focus_on("login-phone");
  ASSERT_NO_FATAL_FAILURE(audit("sign-in: number"));
  ASSERT_TRUE(type_here("11999990000"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(field("Código de verificação"))) << page.why();
  expect_focus_on("login-code");
  ASSERT_NO_FATAL_FAILURE(audit("sign-in: code"));
  ASSERT_TRUE(type_here("123456"));
  ASSERT_TRUE(press({kEnter}));

  // The consent, then the shell's home with the focus on its title.
  ASSERT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
  expect_focus_on("consent-title");
  ASSERT_NO_FATAL_FAILURE(audit("consent"));
  ASSERT_NO_FATAL_FAILURE(tab_to("Autorizar envio à IA e continuar"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  expect_focus_on("screen-title");
  ASSERT_NO_FATAL_FAILURE(audit("home"));
  shot("01-home");

  // "Novo laudo", the kind and the clinic, each new screen from its title.
  ASSERT_NO_FATAL_FAILURE(tab_to("Novo laudo Escreva"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(heading("Novo laudo", 1))) << page.why();
  expect_focus_on("screen-title");
  ASSERT_NO_FATAL_FAILURE(audit("new report"));
  ASSERT_NO_FATAL_FAILURE(tab_to("Tireoide"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
  ASSERT_NO_FATAL_FAILURE(audit("clinic step"));
  ASSERT_NO_FATAL_FAILURE(tab_to(kClinic));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find({"textbox", "Laudo"})) << page.why();
  expect_focus_on("screen-title");

  // The paper, written on; "Avançar" to the patient step, whose name field takes the focus.
  ASSERT_NO_FATAL_FAILURE(tab_to("Laudo"));
  ASSERT_TRUE(type_here("Tireoide de dimensões normais, parênquima homogêneo."));
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_NO_FATAL_FAILURE(audit("document review"));
  shot("02-written");
  ASSERT_NO_FATAL_FAILURE(tab_to("Avançar"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  expect_focus_on("patient-name-extracted");
  ASSERT_TRUE(type_here("Joana Prado Lima"));
  ASSERT_NO_FATAL_FAILURE(tab_to("Nascimento", 5));
  ASSERT_TRUE(type_here("12031988"));
  ASSERT_TRUE(
      page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '12/03/1988';"))
      << page.why();
  ASSERT_NO_FATAL_FAILURE(audit("patient step"));
  shot("03-patient");

  // Issued: the copy in the viewer, read to its end from the keyboard.
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_NO_FATAL_FAILURE(tab_to("Conferir laudo"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  expect_focus_on("screen-title");
  ASSERT_NO_FATAL_FAILURE(read_pdf_by_keyboard());
  ASSERT_NO_FATAL_FAILURE(audit("PDF viewer: issued"));
  shot("04-issued-read");
  ASSERT_NO_FATAL_FAILURE(tab_to("Concluir"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  expect_focus_on("screen-title");

  // The history from the sidebar, and the copy opened from its row.
  ASSERT_NO_FATAL_FAILURE(tab_to("Histórico"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();
  expect_focus_on("screen-title");
  ASSERT_NO_FATAL_FAILURE(audit("history"));
  ASSERT_NO_FATAL_FAILURE(tab_to("Tireoide"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  expect_focus_on("screen-title");
  ASSERT_NO_FATAL_FAILURE(read_pdf_by_keyboard());
  ASSERT_NO_FATAL_FAILURE(audit("PDF viewer: copy"));
  shot("05-copy-read");
  ASSERT_NO_FATAL_FAILURE(tab_to("Concluir"));
  ASSERT_TRUE(press({kEnter}));
  ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();
  expect_focus_on("screen-title");
}

}  // namespace
}  // namespace quillora::testing
