// Fitting the main window to its monitor's work area: the arithmetic, and the set-up hook's
// choice of monitor and its failures, over a scripted window.
#include <gtest/gtest.h>

#include "shell/window/fit_main_window.hpp"

namespace quillora::shell {
namespace {

// The frame is the outer size less the inner size, and it is taken off the work area before the
// inner size is limited. What is left of the area after the framed window is halved to centre it,
// and the area's own origin is added.
TEST(FitMainWindowTest, ShrinksToTheWorkAreaBorderIncludedAndCentres) {
  struct Case {
    std::string name;
    WindowFitInput input;
    WindowFit fit;
  };
  // Inputs are inner size, outer size and work area as x, y, width, height; results are inner size
  // and position. Too tall: the frame is 10x38, so the height is 768 - 38 = 730 and x is (1920 -
  // 1290) / 2 = 315. Narrower than the frame: 100 - 120 is below zero, so the width becomes 1 and
  // the leftover 0, which leaves x at 50. Saturation: 2147483600 + 95 exceeds the 32-bit maximum
  // and stops there.
  const std::vector<Case> cases = {
      {"room in both directions: size kept, centred",
       {1280, 800, 1280, 800, {0, 0, 1600, 1000}},
       {1280, 800, 160, 100}},
      {"frame counted in the centring", {1280, 800, 1290, 838, {0, 0, 1600, 1000}}, {1280, 800, 155, 81}},
      {"too tall only: only the height shrinks",
       {1280, 800, 1290, 838, {0, 0, 1920, 768}},
       {1280, 730, 315, 0}},
      {"too wide only", {1280, 800, 1280, 800, {0, 0, 1024, 1080}}, {1024, 800, 0, 140}},
      {"work area narrower than the frame: width 1, left edge",
       {1280, 800, 1400, 838, {50, 0, 100, 1000}},
       {1, 800, 50, 81}},
      {"work area of zero size", {1280, 800, 1290, 838, {0, 0, 0, 0}}, {1, 1, 0, 0}},
      {"scale 2: 2560x1600 with its frame fits 3200x1940",
       {2560, 1600, 2560, 1676, {0, 60, 3200, 1940}},
       {2560, 1600, 320, 192}},
      {"scale 2 on a small screen", {2560, 1600, 2560, 1676, {0, 0, 2732, 1536}}, {2560, 1460, 86, 0}},
      {"monitor left of and above the primary",
       {1280, 800, 1280, 800, {-1920, -1080, 1920, 1080}},
       {1280, 800, -1600, -940}},
      {"even leftover 10 gives 5 and 5", {100, 100, 100, 100, {0, 0, 110, 110}}, {100, 100, 5, 5}},
      {"odd leftover 11 gives 5 then 6", {100, 100, 100, 100, {0, 0, 111, 111}}, {100, 100, 5, 5}},
      {"outer smaller than inner counts as no frame",
       {800, 600, 700, 500, {0, 0, 1000, 1000}},
       {800, 600, 100, 200}},
      {"position saturates", {10, 10, 10, 10, {2147483600, 0, 200, 100}}, {10, 10, 2147483647, 45}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_main_window(c.input), c.fit);
  }
}

// A window whose queries and changes are scripted; it records what was changed.
class ScriptedWindow final : public FittableWindow {
 public:
  // Empty stands for no such monitor, which is different from a failed query: the first leads on
  // to the next choice, the second ends the hook.
  std::optional<WorkArea> current, primary;
  std::pair<std::uint32_t, std::uint32_t> inner{1280, 800}, outer{1280, 838};
  // One of current, primary, inner, outer, size or move; empty lets every operation succeed.
  std::string failing;  // the operation that fails, by name
  std::vector<std::string> log;

  Result<std::optional<WorkArea>, Error> current_monitor_work_area() override {
    // Logged before the failure is decided, here and in the other operations, so that a failing
    // step is the last entry of the log.
    log.push_back("current");
    if (failing == "current") return Error("no current monitor query");
    return current;
  }
  Result<std::optional<WorkArea>, Error> primary_monitor_work_area() override {
    log.push_back("primary");
    if (failing == "primary") return Error("no primary monitor query");
    return primary;
  }
  Result<std::pair<std::uint32_t, std::uint32_t>, Error> inner_size() override {
    log.push_back("inner");
    if (failing == "inner") return Error("inner size failed");
    return inner;
  }
  Result<std::pair<std::uint32_t, std::uint32_t>, Error> outer_size() override {
    log.push_back("outer");
    if (failing == "outer") return Error("outer size failed");
    return outer;
  }
  // Records the request but leaves inner and outer as they were, so the expected position comes
  // from the hook's own arithmetic and not from a second query.
  Result<void, Error> set_inner_size(std::uint32_t w, std::uint32_t h) override {
    log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    if (failing == "size") return Error("resize failed");
    return {};
  }
  Result<void, Error> set_outer_position(std::int32_t x, std::int32_t y) override {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    if (failing == "move") return Error("move failed");
    return {};
  }
};

class Windows final : public WindowLookup {
 public:
  explicit Windows(ScriptedWindow* main) : main_(main) {}
  // Answers to the label main alone. A null main_ plays the program whose window was not created.
  FittableWindow* find_window(std::string_view label) override { return label == "main" ? main_ : nullptr; }

 private:
  ScriptedWindow* main_;
};

TEST(SetUpMainWindowTest, UsesTheWindowsMonitorElseThePrimaryElseLeavesTheWindowAlone) {
  struct Case {
    std::string name;
    std::optional<WorkArea> current, primary;
    std::vector<std::string> log;
  };
  // The scripted window is 1280x800 with a frame of 0x38. On big it keeps its size and moves to
  // (1600 - 1280) / 2 = 160 and (1000 - 838) / 2 = 81. On small it becomes 1024 by 600 - 38 = 562,
  // fills the area and sits at its origin 100,0.
  const WorkArea big{0, 0, 1600, 1000}, small{100, 0, 1024, 600};
  const std::vector<Case> cases = {
      {"its own monitor", big, small, {"current", "inner", "outer", "size 1280x800", "move 160,81"}},
      {"the primary one",
       std::nullopt,
       small,
       {"current", "primary", "inner", "outer", "size 1024x562", "move 100,0"}},
      {"neither", std::nullopt, std::nullopt, {"current", "primary"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow window;
    window.current = c.current;
    window.primary = c.primary;
    Windows windows(&window);
    // Having no monitor at all is a success too: the log then ends after the two monitor queries,
    // with no resize or move.
    EXPECT_TRUE(set_up_main_window(windows).ok());
    EXPECT_EQ(window.log, c.log);
  }
}

TEST(SetUpMainWindowTest, AFailedStepFailsTheHookWithItsTextAndStopsThere) {
  Windows none(nullptr);
  auto missing = set_up_main_window(none);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "janela principal não foi criada");

  struct Case {
    std::string failing, error;
    std::vector<std::string> log;
  };
  // Each log ends at the failing step, so nothing after it was tried. When the move fails, the
  // resize has already been made and is not undone. The primary query does not appear because the
  // current monitor is always given here.
  const std::vector<Case> cases = {
      {"current", "no current monitor query", {"current"}},
      {"inner", "inner size failed", {"current", "inner"}},
      {"outer", "outer size failed", {"current", "inner", "outer"}},
      {"size", "resize failed", {"current", "inner", "outer", "size 1280x800"}},
      {"move", "move failed", {"current", "inner", "outer", "size 1280x800", "move 160,81"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    ScriptedWindow window;
    window.current = WorkArea{0, 0, 1600, 1000};
    window.failing = c.failing;
    Windows windows(&window);
    auto result = set_up_main_window(windows);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(window.log, c.log);
  }
}

}  // namespace
}  // namespace quillora::shell
