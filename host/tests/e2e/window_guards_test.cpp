// What leaves the window, and what a right click offers, in the real program under Xvfb with
// real input events: the consent's "Política de privacidade" opens in the desktop's browser
// and no other link or script opens anything; the context menu holds only editing items, so no
// "Reload" can throw a review away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/file_dialog_answers.hpp"
#include "e2e/window_fixture.hpp"
#include "e2e/x_input.hpp"
#include "support/file_bytes.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPrivacyPolicy = "https://www.quillora.com.br/privacidade";

// The file's lines, once it has at least `count` of them (or after `patience`).
std::vector<std::string> lines_of(const fs::path& file, std::size_t count,
                                  std::chrono::seconds patience = std::chrono::seconds(20)) {
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  do {
    lines.clear();
    std::istringstream text(read_file(file));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return lines;
}

using WindowGuardsTest = WindowTest;

TEST_F(WindowGuardsTest, OnlyAClickedHttpsLinkForANewWindowReachesTheBrowser) {
  FixtureFolder fixture("window-guards-links");
  ASSERT_NO_FATAL_FAILURE(start_program({fixture.argument()}));
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(page, "41987650011"));

  ASSERT_TRUE(page.click(link("Política de privacidade"))) << page.why();
  const fs::path opened = fixture.path() / "browser.jsonl";
  ASSERT_EQ(lines_of(opened, 1), std::vector<std::string>{json(kPrivacyPolicy).dump()});

  // Links the page could show with target="_blank", clicked as the physician would click them;
  // then a script's own window.open. None of them may open anything.
  const std::vector<std::string> refused = {
      "http://www.quillora.com.br/privacidade", "file:///etc/passwd",
      "mailto:contato@quillora.com.br",         "quillora://localhost/",
      "https://www.quillora.com.br@127.0.0.1/", "ftp://www.quillora.com.br/",
      "data:text/html,<p>outra janela</p>",
  };
  ASSERT_TRUE(page.eval(R"(
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;background:#fff;display:flex;gap:8px';
    arguments[0].forEach((href, i) => {
      const a = document.createElement('a');
      a.href = href; a.target = '_blank'; a.rel = 'noreferrer'; a.textContent = 'saída ' + i;
      box.appendChild(a);
    });
    document.body.appendChild(box);
    return true;)",
                        json::array({refused})) == true)
      << page.why();
  for (std::size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(refused[i]);
    ASSERT_TRUE(page.click(link("saída " + std::to_string(i)))) << page.why();
  }
  page.eval("window.open('https://www.quillora.com.br/aberta-por-script', '_blank'); return true;");
  // A last link that does open: once it has arrived, everything before it has been decided.
  page.eval("arguments[0].href = 'https://www.quillora.com.br/ultima'; return true;",
            json::array({*page.find(link("saída 0"))}));
  ASSERT_TRUE(page.click(link("saída 0"))) << page.why();
  EXPECT_EQ(lines_of(opened, 2),
            (std::vector<std::string>{json(kPrivacyPolicy).dump(),
                                      json("https://www.quillora.com.br/ultima").dump()}));

  // The window stayed on the consent, alone.
  EXPECT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
  const auto handles = session_->command("GET", "/window/handles");
  ASSERT_TRUE(handles.ok) << handles.value.dump();
  EXPECT_EQ(handles.value.size(), 1u) << handles.value.dump();
}

TEST_F(WindowGuardsTest, ThePrivacyPolicyOpensInTheDesktopsDefaultBrowser) {
  // A desktop whose default browser is a script that writes down what it was asked to open.
  FixtureFolder desktop("window-guards-desktop");
  const fs::path data = desktop.path() / "data", config = desktop.path() / "config";
  fs::create_directories(data / "applications");
  fs::create_directories(config);
  const fs::path browser = desktop.path() / "browser.sh", opened = desktop.path() / "opened.txt";
  std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string() << "'\n";
  fs::permissions(browser, fs::perms::owner_all);
  std::ofstream(data / "applications" / "quillora-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Navegador de teste\nExec=" << browser.string()
      << " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n";
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=quillora-test-browser.desktop\n";

  // No fixture: the program's own launcher, as the physician's copy has it.
  ASSERT_NO_FATAL_FAILURE(
      start_program({}, {{"XDG_DATA_HOME", data.string()}, {"XDG_CONFIG_HOME", config.string()}}));
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(page, "41987650012"));
  ASSERT_TRUE(page.click(link("Política de privacidade"))) << page.why();
  EXPECT_EQ(lines_of(opened, 1), std::vector<std::string>{kPrivacyPolicy});
  EXPECT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
}

// The test program started as the physician starts the program, not through WebDriver (WebKit
// shows no context menu in a view WebDriver drives); ended when it goes out of scope.
class ProgramProcess {
 public:
  ProgramProcess(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(QUILLORA_AUTOMATION_BINARY)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(QUILLORA_AUTOMATION_BINARY, argv.data());
    _exit(127);
  }
  ~ProgramProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

 private:
  pid_t pid_ = -1;
};

// In the page: where the phone number's field is on the screen once it has the focus (the
// sign-in screen gives it at once), and the target of every context menu event.
constexpr const char* kMenuProbe = R"(
  const post = (value) => window.webkit.messageHandlers.quilloraProbe.postMessage(JSON.stringify(value));
  const watch = () => {
    const field = document.getElementById('login-phone');
    if (!field || document.activeElement !== field) return setTimeout(watch, 50);
    const r = field.getBoundingClientRect();
    post({ field: [Math.round(screenX + r.left + r.width / 2), Math.round(screenY + r.top + r.height / 2)],
           corner: [screenX + 8, screenY + 8] });
  };
  document.addEventListener('DOMContentLoaded', watch);
  document.addEventListener('contextmenu', (e) => post({ contextmenu: e.target.id || e.target.tagName.toLowerCase() }),
                            true);)";

std::vector<json> parsed(const std::vector<std::string>& lines) {
  std::vector<json> out;
  for (const auto& line : lines) out.push_back(json::parse(line));
  return out;
}

TEST_F(WindowGuardsTest, ARightClickOrTheMenuKeyOffersOnlyEditing) {
  XInput input;
  ASSERT_TRUE(input.ok()) << "no X display";
  FixtureFolder fixture("window-guards-menus");
  std::ofstream(fixture.path() / "probe.js") << kMenuProbe;
  // WebKit's own labels, untranslated.
  const ProgramProcess program({fixture.argument(), "--api-base-url=" + service_->base_url()},
                               {{"LC_ALL", "C.UTF-8"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}});
  const fs::path probe = fixture.path() / "probe.jsonl", menus = fixture.path() / "menus.jsonl";
  const auto placed = parsed(lines_of(probe, 1));
  ASSERT_EQ(placed.size(), 1u) << "the sign-in screen never showed";
  const json field = placed[0]["field"], corner = placed[0]["corner"];
  const auto targets = [&] {
    std::vector<std::string> out;
    for (const auto& line : parsed(lines_of(probe, 0)))
      if (line.contains("contextmenu")) out.push_back(line["contextmenu"]);
    return out;
  };

  // The keyboard's menu on the focused field; then a right click on the page away from any
  // field, where WebKit offers Back, Forward, Stop and Reload; then one on the field. Each
  // waits for the one before to reach the page. Just after a menu has closed a click can go
  // unseen, so a click is made again until the page has had it.
  const auto until_seen = [](const fs::path& file, std::size_t count, const auto& act) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      act();
      if (lines_of(file, count, std::chrono::seconds(5)).size() >= count) return true;
    }
    return false;
  };
  input.shift_f10();
  ASSERT_EQ(lines_of(menus, 1).size(), 1u) << "no menu for the key";
  ASSERT_TRUE(until_seen(probe, 3, [&] { input.right_click(corner[0], corner[1]); }))
      << "the right click never reached the page";
  ASSERT_TRUE(until_seen(menus, 2, [&] { input.right_click(field[0], field[1]); }))
      << "no menu for the field";

  const auto shown = parsed(lines_of(menus, 2));
  const std::set<std::string> editing = {"Cut",    "Copy",       "Paste", "Paste As Plain Text",
                                         "Delete", "Select All", "-"};
  for (const auto& menu : shown) {
    const json& items = menu["items"];
    SCOPED_TRACE(items.dump());
    for (const auto& item : items) EXPECT_TRUE(editing.count(item.get<std::string>())) << item;
    EXPECT_NE(std::find(items.begin(), items.end(), "Paste"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Select All"), items.end());
    EXPECT_NE(items.front(), "-");
    EXPECT_NE(items.back(), "-");
  }
  // The key's and the field's on the field, the page's own elsewhere.
  const auto seen = targets();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "login-phone");
  EXPECT_NE(seen[1], "login-phone") << "the page's own right click hit the field";
  EXPECT_EQ(seen.back(), "login-phone");
  // The page was never loaded again (it would have placed the field once more).
  const auto lines = parsed(lines_of(probe, 0));
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const json& line) { return line.contains("field"); }), 1);
}

}  // namespace
}  // namespace quillora::testing
