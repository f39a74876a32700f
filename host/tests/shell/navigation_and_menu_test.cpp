// The rules a back end asks before it acts: which navigations and new windows the window
// takes, and which items of the engine's context menu stay.
#include <gtest/gtest.h>

#include "shell/links/navigation_policy.hpp"
#include "shell/menu/editing_menu.hpp"

namespace quillora::shell {
namespace {

using enum NavigationDecision;

// Runs three decision functions over tables of cases, without a window or an engine.
// decide_navigation gets the address, whether a new window is wanted, whether the user clicked,
// and the application's origins; its answer is allow, ignore or open in the browser.
// kept_menu_entries gets the engine's menu items and answers with one flag per item.
TEST(NavigationPolicyTest, TheWindowStaysOnTheApplicationsPages) {
  const std::vector<std::string> origins = {"quillora://localhost", "http://127.0.0.1:1420"};
  struct Case {
    std::string_view uri;
    NavigationDecision decision;
  };
  // An origin matches only when the address ends there or goes on with a slash. Comparing
  // beginnings alone would let port 14200 pass for 1420. about:blank is taken only as the exact
  // text, so the same address with a fragment is ignored.
  const Case cases[] = {
      {"quillora://localhost", allow},
      {"quillora://localhost/", allow},
      {"quillora://localhost/index.html#/historico", allow},
      {"http://127.0.0.1:1420/login", allow},
      {"about:blank", allow},
      // Another host that only begins with the origin's text.
      {"quillora://localhost.example.com/", ignore},
      {"quillora://localhost:8080/", ignore},
      {"http://127.0.0.1:14200/", ignore},
      {"https://example.com/", ignore},
      {"file:///etc/passwd", ignore},
      {"about:blank#x", ignore},
      {"", ignore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uri));
    EXPECT_EQ(decide_navigation({c.uri, false, false}, origins), c.decision);
    // A link the physician clicks is no different while the window stays.
    EXPECT_EQ(decide_navigation({c.uri, false, true}, origins), c.decision);
  }
}

// Being clicked and being https are both required, and an https address that carries a user name
// is still ignored. The application's own origin gets no exception here, although the same address
// would be allowed in the existing window.
TEST(NavigationPolicyTest, ANewWindowOpensOnlyAClickedHttpsLinkAndOnlyInTheBrowser) {
  const std::vector<std::string> origins = {"quillora://localhost"};
  struct Case {
    std::string_view uri;
    bool clicked;
    NavigationDecision decision;
  };
  const Case cases[] = {
      {"https://quillora.com.br/privacidade", true, open_in_browser},
      // A script's own window.open.
      {"https://quillora.com.br/privacidade", false, ignore},
      // Never a second window of the application, whatever asks.
      {"quillora://localhost/index.html", true, ignore},
      {"http://example.com/", true, ignore},
      {"https://user@example.com/", true, ignore},
      {"mailto:contato@example.com", true, ignore},
      {"javascript:alert(1)", true, ignore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uri) + (c.clicked ? " clicked" : " scripted"));
    EXPECT_EQ(decide_navigation({c.uri, true, c.clicked}, origins), c.decision);
  }
}

// A separator stays only when a kept item stands before it and another kept item follows, and one
// separator is enough between two groups. In separator, copy, separator, separator, paste the
// first has nothing before it and one of the doubled pair is dropped, which leaves copy,
// separator, paste.
TEST(EditingMenuTest, OnlyEditingItemsStayWithSeparatorsBetweenKeptGroups) {
  using enum MenuEntry;
  struct Case {
    std::string name;
    std::vector<MenuEntry> items;
    // Runs parallel to items: the flag at an index says whether the item at that index stays.
    std::vector<bool> kept;
  };
  const std::vector<Case> cases = {
      {"a text field's menu",
       {cut, copy, paste, separator, select_all, separator, other},
       {true, true, true, true, true, false, false}},
      {"navigation only: no menu", {other, separator, other, other}, {false, false, false, false}},
      {"leading and doubled separators",
       {separator, copy, separator, separator, paste},
       {false, true, true, false, true}},
      {"a separator before removed items only",
       {copy, separator, other, separator, other},
       {true, false, false, false, false}},
      {"removed items between two groups keep one separator",
       {copy, separator, other, separator, paste},
       {true, true, false, false, true}},
      {"spelling",
       {spelling_guess, no_guesses_found, separator, ignore_spelling, learn_spelling, ignore_grammar,
        separator, paste_as_plain_text, delete_selection},
       {true, true, true, true, true, true, true, true, true}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept_menu_entries(c.items), c.kept);
  }
}

}  // namespace
}  // namespace quillora::shell
