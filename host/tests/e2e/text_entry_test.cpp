// Text from elsewhere in the real window, as it comes from the physician's desktop: real key
// events on the X server under the Brazilian ABNT2 layout (dead keys composed by GTK's input
// method), and a real X clipboard (xclip) offering what a word processor offers, HTML alone:
// into the paper, then the patient's name, pasted decomposed and resolved against the demo
// account's patient of that name. The page's own events would hide both: a synthetic paste
// carries whatever type the test puts in it, and a synthetic key its character already composed.
// Screenshots go to <build>/host/tests/e2e/screenshots/text-entry/.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/window_fixture.hpp"
#include "e2e/x_input.hpp"

extern char** environ;

namespace quillora::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The paper's text, a line per block, as the review reads it.
constexpr const char* kPaperText = R"(
  const paper = document.querySelector('[aria-label="Laudo"]');
  return paper === null ? null : [...paper.children].map((block) => block.textContent).join('\n');)";

// The X server's keyboard set to a layout for the walk and put back to the default after it.
class KeyboardLayout {
 public:
  explicit KeyboardLayout(const std::string& arguments)
      : set_(std::system(("setxkbmap " + arguments).c_str()) == 0) {}
  ~KeyboardLayout() { static_cast<void>(std::system("setxkbmap -layout us")); }
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;
  bool set() const { return set_; }

 private:
  bool set_;
};

// xclip owning the X clipboard with one type of content, until it is ended or another owner
// takes the clipboard.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& type, const fs::path& file) {
    const std::string path = file.string();
    std::vector<std::string> args = {"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", path};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its messages (each request it served) are no part of the test's output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "xclip", &quiet, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~ClipboardOwner() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // Until the clipboard offers the type (xclip owns it once it has read its input).
  bool offers(const std::string& type) const {
    if (pid_ <= 0) return false;
    for (int attempt = 0; attempt < 50; ++attempt) {
      const std::string targets = output("xclip -selection clipboard -t TARGETS -o 2>/dev/null");
      if (targets.find(type) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  static std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, read);
      pclose(pipe);
    }
    return text;
  }

  pid_t pid_ = -1;
};

// The lines LibreOffice Writer's copy of the fixture document gives, as the paper shows them.
const std::string kWriterLines =
    "Ultrassonografia da tireoide\n"
    "Tireoide de dimensões normais, contornos regulares e parênquima homogêneo.\n"
    "Lobo direito sem nódulos.\n"
    "Lobo esquerdo sem nódulos.\n"
    "- Istmo de espessura normal.\n"
    "- Ausência de linfonodos suspeitos.\n"
    "Lobo\tVolume\n"
    "Direito\t6,2 cm³\n"
    "Esquerdo\t5,8 cm³\n"
    "Conclusão: exame dentro da normalidade.";

class TextEntryWindowTest : public WindowTest {
 protected:
  TextEntryWindowTest() : WindowTest("text-entry") {}

  // The X pointer on the window, so that its keys go there.
  void point_at_window(XInput& input) {
    const json centre =
        page_->eval("return [Math.round(screenX + innerWidth / 2), Math.round(screenY + innerHeight / 2)];");
    ASSERT_TRUE(centre.is_array()) << page_->why();
    input.move(centre[0].get<int>(), centre[1].get<int>());
  }

  bool paper_is(const std::string& expected) {
    return page_->until(
        "const paper = document.querySelector('[aria-label=\"Laudo\"]');"
        "return paper !== null && [...paper.children].map((b) => b.textContent).join('\\n')"
        " === arguments[0];",
        json::array({expected}));
  }
  std::string paper() {
    const json text = page_->eval(kPaperText);
    return text.is_string() ? text.get<std::string>() : "";
  }
};

TEST_F(TextEntryWindowTest, DeadKeysAnHtmlOnlyPasteAndCtrlZThenADecomposedNamePasted) {
  const KeyboardLayout layout("-layout br -variant abnt2");
  ASSERT_TRUE(layout.set()) << "setxkbmap could not set the br/abnt2 layout";
  ASSERT_NO_FATAL_FAILURE(open_seeded_thyroid_report());
  Page& page = *page_;
  XInput input;
  ASSERT_TRUE(input.ok()) << "no X display";
  ASSERT_TRUE(page.click({"textbox", "Laudo"})) << page.why();
  ASSERT_NO_FATAL_FAILURE(point_at_window(input));

  // Dead keys: ´ then i, ~ then a, ´ then e; and ç, a key of its own on ABNT2.
  ASSERT_TRUE(input.type({XK_F,     XK_dead_acute, XK_i, XK_g, XK_a,        XK_d,          XK_o, XK_space,
                          XK_n,     XK_dead_tilde, XK_a, XK_o, XK_space,    XK_dead_acute, XK_e, XK_space,
                          XK_c,     XK_o,          XK_r, XK_a, XK_ccedilla, XK_dead_tilde, XK_a, XK_o,
                          XK_Return}));
  const std::string typed = "F\u00edgado n\u00e3o \u00e9 cora\u00e7\u00e3o\n";
  EXPECT_TRUE(paper_is(typed)) << "the paper shows: " << paper();

  // HTML alone on the clipboard, as Writer put it there; pasted with Ctrl+V.
  {
    const ClipboardOwner clipboard("text/html", fs::path(QUILLORA_WRITER_CLIPBOARD));
    ASSERT_TRUE(clipboard.offers("text/html")) << "xclip never owned the clipboard";
    input.ctrl(XK_v);
    EXPECT_TRUE(paper_is(typed + kWriterLines)) << "the paper shows: " << paper();
    ASSERT_TRUE(page.shot("01-html-pasted")) << page.why();
  }

  // Ctrl+Z takes the paste back through the review's history; Ctrl+Shift+Z brings it again.
  input.ctrl(XK_z);
  EXPECT_TRUE(paper_is(typed)) << "after Ctrl+Z the paper shows: " << paper();
  input.ctrl(XK_z, true);
  EXPECT_TRUE(paper_is(typed + kWriterLines)) << "after Ctrl+Shift+Z the paper shows: " << paper();

  // The patient's name pasted decomposed (e and a combining acute), from HTML alone.
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  ASSERT_TRUE(page.click(field("Nome"))) << page.why();
  const fs::path name_copy =
      fs::temp_directory_path() / ("quillora-name-copy-" + std::to_string(getpid()) + ".html");
  std::ofstream(name_copy) << "<meta charset=\"utf-8\"><p>Jose\u0301 da Silva</p>";
  {
    const ClipboardOwner clipboard("text/html", name_copy);
    ASSERT_TRUE(clipboard.offers("text/html")) << "xclip never owned the clipboard";
    input.ctrl(XK_v);
    EXPECT_TRUE(
        page.until("return document.getElementById('patient-name-extracted')?.value === arguments[0];",
                   json::array({"Jos\u00e9 da Silva"})))
        << page.why();
  }
  fs::remove(name_copy);
  ASSERT_TRUE(page.type(field("Nascimento"), "30111972")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  ASSERT_TRUE(page.shot("02-issued")) << page.why();

  // The service found the patient it had (the demo account's José da Silva of 30/11/1972): one,
  // none decomposed.
  const auto patients = service_get("me/patients?q=silva");
  ASSERT_TRUE(patients.has_value());
  int composed = 0, decomposed = 0;
  for (const auto& patient : (*patients)["patients"]) {
    const std::string name = patient.value("full_name", "");
    if (name == "Jos\u00e9 da Silva") ++composed;
    if (name == "Jose\u0301 da Silva") ++decomposed;
  }
  EXPECT_EQ(composed, 1) << patients->dump();
  EXPECT_EQ(decomposed, 0) << patients->dump();
}

// A measurement copied from the machine's report with a no-break space after it, pasted over the
// stored 71,50 with Ctrl+A and Ctrl+V, then Tab: the pasted value stays; one with another unit
// stays as pasted, with its error.
TEST_F(TextEntryWindowTest, APastedMeasurementKeepsItsValueOrItsErrorAfterTab) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  XInput input;
  ASSERT_TRUE(input.ok()) << "no X display";
  ASSERT_NO_FATAL_FAILURE(point_at_window(input));
  const auto bpd = [&] {
    const json value = page.eval("return document.getElementById('bpd')?.value ?? null;");
    return value.is_string() ? value.get<std::string>() : "";
  };
  ASSERT_EQ(bpd(), "71,50");
  const fs::path copy = fs::temp_directory_path() / ("quillora-measure-copy-" + std::to_string(getpid()));
  const auto paste_and_leave = [&](const std::string& pasted) {
    std::ofstream(copy, std::ios::trunc) << pasted;
    const ClipboardOwner clipboard("UTF8_STRING", copy);
    ASSERT_TRUE(clipboard.offers("UTF8_STRING")) << "xclip never owned the clipboard";
    ASSERT_TRUE(page.click(field("Diâmetro biparietal · mm"))) << page.why();
    input.ctrl(XK_a);
    input.ctrl(XK_v);
    ASSERT_TRUE(
        page.until("return document.getElementById('bpd')?.value === arguments[0];", json::array({pasted})))
        << "pasted: " << bpd();
    ASSERT_TRUE(input.type({XK_Tab}));
    ASSERT_TRUE(page.until("return document.activeElement?.id !== 'bpd';")) << page.why();
  };

  ASSERT_NO_FATAL_FAILURE(paste_and_leave("73,2\u00a0"));
  EXPECT_TRUE(page.until("return document.getElementById('bpd')?.value === '73,20';"))
      << "after Tab: " << bpd();
  EXPECT_EQ(page.eval("return document.body.innerText.includes(arguments[0]);",
                      json::array({"Use somente um valor numérico válido."})),
            false);

  ASSERT_NO_FATAL_FAILURE(paste_and_leave("73,2 cm"));
  EXPECT_EQ(bpd(), "73,2 cm");
  EXPECT_TRUE(page.find(text("Use somente um valor numérico válido."))) << page.why();
  ASSERT_TRUE(page.shot("03-measurement-refused-kept")) << page.why();
  fs::remove(copy);
}

}  // namespace
}  // namespace quillora::testing
