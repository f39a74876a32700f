// The core-command permission tables, the answers of the granted queries, and the road of a
// call through the router (permission check, core answer, dispatcher, bridge texts).
#include <gtest/gtest.h>

#include <map>

#include "shell/bridge/command_router.hpp"
#include "shell/dispatch_fixture.hpp"
#include "shell/permissions/core_permissions.hpp"

namespace quillora::shell {
namespace {

using quillora::shell_tests::text_json;

// Follows a page's command call from the permission tables to the text it gets back. The first
// tests read the tables and the routing decision on their own, then answer_core_command is asked
// directly with a fixed window. RouterTest joins these parts with the real dispatcher and checks
// the final texts, and the fixed window's snapshot counter shows which calls reached it.
TEST(CorePermissionsTest, TheMainWindowGetsEachGroupsDefaultSetForLocalPagesOnly) {
  const std::map<std::string, std::size_t> expected = {{"app", 8},   {"event", 4},   {"image", 5},
                                                       {"menu", 22}, {"path", 8},    {"resources", 1},
                                                       {"tray", 12}, {"webview", 4}, {"window", 28}};
  std::map<std::string, std::size_t> groups;
  for (const auto& entry : allowed_core_commands()) {
    const auto name = entry.command;
    ASSERT_TRUE(name.starts_with("plugin:")) << name;
    // Cuts out the group between the prefix and the bar: in plugin:window|inner_size the bar is at
    // 13, so 13 - 7 = 6 characters from position 7 give window. The check of the prefix above
    // makes the fixed 7 valid.
    groups[std::string(name.substr(7, name.find('|') - 7))]++;
    EXPECT_EQ(entry.context, CallContext::local) << name;
    EXPECT_EQ(entry.window_pattern, "main") << name;
  }
  // Comparing whole maps also fails on a group that is not expected, not just on a wrong count.
  EXPECT_EQ(groups, expected);
  EXPECT_TRUE(denied_core_commands().empty());
}

// Names are compared exactly, so a trailing space or a capital in the group is refused. Without
// the exact lower-case prefix a name counts as an application command, even an unknown one, and
// finding out whether it exists is left to the dispatcher. The window label restricts core
// commands only, while a call from a remote page is refused for both kinds.
TEST(CorePermissionsTest, CallsAreRoutedByNameWindowAndOrigin) {
  struct Case {
    std::string command, label;
    bool local;
    CallRoute route;
  };
  const std::vector<Case> cases = {
      {"plugin:window|inner_size", "main", true, CallRoute::core_allowed},
      {"plugin:window|activity_name", "main", true, CallRoute::core_allowed},
      {"plugin:webview|internal_toggle_devtools", "main", true, CallRoute::core_allowed},
      {"plugin:window|set_size", "main", true, CallRoute::refused},
      {"plugin:window|close", "main", true, CallRoute::refused},
      {"plugin:window|set_title", "main", true, CallRoute::refused},
      {"plugin:webview|create_webview_window", "main", true, CallRoute::refused},
      {"plugin:app|default_window_icon", "main", true, CallRoute::refused},
      {"plugin:window|inner_size", "settings", true, CallRoute::refused},
      {"plugin:window|inner_size", "main", false, CallRoute::refused},
      {"plugin:window|inner_size ", "main", true, CallRoute::refused},
      {"plugin:Window|inner_size", "main", true, CallRoute::refused},
      {"plugin:window", "main", true, CallRoute::refused},
      {"plugin:", "main", true, CallRoute::refused},
      {"get_me", "main", true, CallRoute::application},
      {"anything_at_all", "settings", true, CallRoute::application},
      {"get_me", "main", false, CallRoute::refused},
      {"Plugin:window|inner_size", "main", true, CallRoute::application},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " from " + c.label + (c.local ? " (local)" : " (remote)"));
    EXPECT_EQ(check_call(c.command, c.label, c.local), c.route);
  }
}

TEST(CorePermissionsTest, WindowPatternsAreGlobs) {
  struct Case {
    std::string pattern, label;
    bool matches;
  };
  // The pattern must cover the whole label. A star also stands for no characters at all, a
  // question mark for exactly one, and an empty pattern matches only an empty label.
  for (const auto& c : std::vector<Case>{{"main", "main", true},
                                         {"main", "main2", false},
                                         {"main", "mai", false},
                                         {"*", "anything", true},
                                         {"*", "", true},
                                         {"ma*", "main", true},
                                         {"m?in", "main", true},
                                         {"m?in", "min", false},
                                         {"*-view", "pdf-view", true},
                                         {"", "", true},
                                         {"", "main", false}}) {
    SCOPED_TRACE(c.pattern + " / " + c.label);
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches);
  }
}

// Counts how often its state is read, so a test can tell whether a call got as far as the window.
class FixedWindow final : public WindowStateSource {
 public:
  WindowSnapshot snapshot() override {
    ++snapshots;
    WindowSnapshot s;
    // Inner and outer values differ, in height by 60 and in y by 60, so a query that answered with
    // the wrong one of the pair would be noticed.
    s.inner_size = {2560, 1600};
    s.outer_size = {2560, 1660};
    s.inner_position = {320, 260};
    s.outer_position = {320, 200};
    s.scale_factor = 2;
    s.title = "Quillora";
    s.visible = true;
    s.focused = true;
    // In order: name, position, size, position and size of the work area, scale factor. The work
    // area is 60 lower than the monitor, which keeps the two sizes apart in the answer.
    s.primary_monitor = MonitorInfo{"XVFB", {0, 0}, {3200, 2000}, {0, 0}, {3200, 1940}, 2};
    s.monitors = {*s.primary_monitor};
    return s;
  }
  int snapshots = 0;
};

TEST(CoreQueriesTest, GrantedQueriesAnswerFromTheWindowAndTheRestAreNotOffered) {
  FixedWindow window;
  const std::string monitor =
      R"({"name":"XVFB","position":{"x":0,"y":0},"scaleFactor":2.0,"size":{"height":2000,"width":3200},)"
      R"("workArea":{"position":{"x":0,"y":0},"size":{"height":1940,"width":3200}}})";
  struct Case {
    std::string command;
    bool ok;
    std::string text;
  };
  // The snapshot sets no theme, maximized state or current monitor, and the answers are then
  // light, false and null. Object keys come in alphabetical order and a scale of 2 is written as
  // 2.0, since the texts are compared exactly.
  const std::vector<Case> cases = {
      {"plugin:app|name", true, R"("Quillora")"},
      {"plugin:app|version", true, R"("0.1.0")"},
      {"plugin:app|identifier", true, R"("com.quillora.desktop")"},
      {"plugin:window|inner_size", true, R"({"height":1600,"width":2560})"},
      {"plugin:window|outer_size", true, R"({"height":1660,"width":2560})"},
      {"plugin:window|inner_position", true, R"({"x":320,"y":260})"},
      {"plugin:window|outer_position", true, R"({"x":320,"y":200})"},
      {"plugin:window|scale_factor", true, "2.0"},
      {"plugin:window|title", true, R"("Quillora")"},
      {"plugin:window|theme", true, R"("light")"},
      {"plugin:window|is_visible", true, "true"},
      {"plugin:window|is_maximized", true, "false"},
      {"plugin:window|current_monitor", true, "null"},
      {"plugin:window|primary_monitor", true, monitor},
      {"plugin:window|available_monitors", true, "[" + monitor + "]"},
      {"plugin:window|cursor_position", false,
       text_json("Command plugin:window|cursor_position is not offered by this shell")},
      {"plugin:menu|new", false, text_json("Command plugin:menu|new is not offered by this shell")},
      {"plugin:app|shell_version", false,
       text_json("Command plugin:app|shell_version is not offered by this shell")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome outcome = answer_core_command(c.command, window);
    ASSERT_EQ(outcome.ok(), c.ok);
    // The error already carries its message as JSON text, so both outcomes are compared in the
    // form the page receives.
    EXPECT_EQ(c.ok ? outcome.value() : outcome.error().json_text, c.text);
  }
}

// The router with the real dispatcher and its registered commands.
class RouterTest : public quillora::shell_tests::CommandDispatchTest {
 protected:
  struct Routed {
    bool ok;
    std::string text;
  };
  // Turns the router's callback into a return value by waiting on a promise. The wait also covers
  // commands answered on another thread, and keeps the locals that the reply refers to alive until
  // it has run. A call that is never answered would block here, and a second answer would make
  // set_value throw.
  Routed route(const std::string& command, std::string_view args = "{}", Caller caller = {},
               bool local = true) {
    // The router is new for each call but the window belongs to the fixture, so its snapshot count
    // adds up over a whole test.
    CommandRouter router(*dispatcher_, window_);
    std::promise<Routed> answer;
    auto reply = [&](bool ok, std::string text) { answer.set_value({ok, std::move(text)}); };
    router.route(args_of(command, args), caller, local, std::move(reply));
    return answer.get_future().get();
  }
  FixedWindow window_;
};

TEST_F(RouterTest, EveryCallIsAnsweredWithItsValueOrTheBridgesText) {
  struct Case {
    std::string command;
    Caller caller;
    bool local, ok;
    std::string text;
  };
  // An unknown command is reported as not found, by the dispatcher, while a refused one is
  // reported as not allowed. The same inner_size call is answered for the default caller and
  // refused for the settings window.
  const std::vector<Case> cases = {
      {"runtime_info", {}, true, true, R"({"version":"0.1.0","target":"linux"})"},
      {"plugin:window|inner_size", {}, true, true, R"({"height":1600,"width":2560})"},
      {"get_me_now", {}, true, false, text_json("Command get_me_now not found")},
      {"Runtime_Info", {}, true, false, text_json("Command Runtime_Info not found")},
      {"plugin:window|set_size",
       {},
       true,
       false,
       text_json("Command plugin:window|set_size not allowed by ACL")},
      {"plugin:window|inner_size",
       {"settings", true},
       true,
       false,
       text_json("Command plugin:window|inner_size not allowed by ACL")},
      {"runtime_info", {}, false, false, text_json("Command runtime_info not allowed by ACL")},
  };
  // Of the seven calls only the permitted inner_size needs the window's state, which is why the
  // count after the loop must be exactly 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Routed routed = route(c.command, "{}", c.caller, c.local);
    EXPECT_EQ(routed.ok, c.ok);
    EXPECT_EQ(routed.text, c.text);
  }
  // Refused calls never looked at the window.
  EXPECT_EQ(window_.snapshots, 1);
}

}  // namespace
}  // namespace quillora::shell
