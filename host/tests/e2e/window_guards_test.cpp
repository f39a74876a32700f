// What leaves the window, and what a right click offers, in the real program under Xvfb with
// real input events: the consent's "Política de privacidade" opens in the desktop's browser
// and no other link or script opens anything; the context menu holds only editing items, so no
// "Reload" can throw a review away.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/file_dialog_answers.hpp"
#include "e2e/window_fixture.hpp"
#include "support/file_bytes.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPrivacyPolicy = "https://www.quillora.com.br/privacidade";

// The file's lines, once it has at least `count` of them (at most 20 s).
std::vector<std::string> lines_of(const fs::path& file, std::size_t count) {
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
      "http://www.quillora.com.br/privacidade",   "file:///etc/passwd",
      "mailto:contato@quillora.com.br",           "quillora://localhost/",
      "https://www.quillora.com.br@127.0.0.1/",   "ftp://www.quillora.com.br/",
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
            (std::vector<std::string>{json(kPrivacyPolicy).dump(), json("https://www.quillora.com.br/ultima").dump()}));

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

TEST_F(WindowGuardsTest, ARightClickOffersOnlyEditing) {
  FixtureFolder fixture("window-guards-menus");
  // WebKit's own labels, untranslated.
  ASSERT_NO_FATAL_FAILURE(start_program({fixture.argument()}, {{"LC_ALL", "C.UTF-8"}}));
  Page& page = *page_;
  const auto phone = page.find(field("Celular com DDD"));
  ASSERT_TRUE(phone) << page.why();
  ASSERT_TRUE(page.type(field("Celular com DDD"), "41987650013")) << page.why();
  ASSERT_TRUE(page.eval("window.__rightClicks = 0;"
                        "document.addEventListener('contextmenu', () => { window.__rightClicks += 1; });"
                        "return true;") == true)
      << page.why();

  const auto right_click = [&](const json& origin, int x, int y) {
    const json body = {{"actions", json::array({{{"type", "pointer"},
                                                 {"id", "mouse"},
                                                 {"parameters", {{"pointerType", "mouse"}}},
                                                 {"actions", json::array({{{"type", "pointerMove"},
                                                                           {"duration", 0},
                                                                           {"origin", origin},
                                                                           {"x", x},
                                                                           {"y", y}},
                                                                          {{"type", "pointerDown"}, {"button", 2}},
                                                                          {{"type", "pointerUp"}, {"button", 2}}})}}})}};
    const auto reply = session_->command("POST", "/actions", &body);
    EXPECT_TRUE(reply.ok) << reply.value.dump();
  };
  // The page itself, away from any field (WebKit's menu there: Back, Forward, Stop, Reload),
  // then the phone number's field.
  right_click("viewport", 8, 8);
  right_click(*phone, 0, 0);

  const auto menus = lines_of(fixture.path() / "menus.jsonl", 1);
  ASSERT_EQ(menus.size(), 1u) << "one menu, the field's";
  const json items = json::parse(menus[0])["items"];
  const std::set<std::string> editing = {"Cut", "Copy", "Paste", "Paste As Plain Text", "Delete", "Select All", "-"};
  for (const auto& item : items) EXPECT_TRUE(editing.count(item.get<std::string>())) << item << " in " << items;
  EXPECT_NE(std::find(items.begin(), items.end(), "Paste"), items.end()) << items;
  EXPECT_NE(std::find(items.begin(), items.end(), "Select All"), items.end()) << items;
  EXPECT_NE(items.front(), "-");
  EXPECT_NE(items.back(), "-");

  // Both clicks reached the page, which was not reloaded.
  EXPECT_EQ(page.eval("return window.__rightClicks;"), 2);
  EXPECT_EQ(page.eval("return document.getElementById('login-phone').value;"), "(41) 98765-0013");
}

}  // namespace
}  // namespace quillora::testing
