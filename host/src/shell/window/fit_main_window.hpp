#pragma once
// Fitting the main window to its monitor's work area at start-up: the window shrinks (never
// grows, never below 1 x 1) until the whole of it, border included, fits, and is centred.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillora::shell {

// Physical pixels throughout.
struct WorkArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct WindowFitInput {
  std::uint32_t inner_width, inner_height;  // the web view's area
  std::uint32_t outer_width, outer_height;  // with border and title bar
  WorkArea area;
};

struct WindowFit {
  std::uint32_t inner_width, inner_height;
  std::int32_t x, y;  // of the outer frame
  bool operator==(const WindowFit&) const = default;
};

WindowFit fit_main_window(const WindowFitInput& input);

// What the set-up needs of one window.
class FittableWindow {
 public:
  virtual ~FittableWindow() = default;
  using Error = std::string;
  // The monitor the window is on; nothing when the window layer reports none.
  virtual Result<std::optional<WorkArea>, Error> current_monitor_work_area() = 0;
  virtual Result<std::optional<WorkArea>, Error> primary_monitor_work_area() = 0;
  virtual Result<std::pair<std::uint32_t, std::uint32_t>, Error> inner_size() = 0;
  virtual Result<std::pair<std::uint32_t, std::uint32_t>, Error> outer_size() = 0;
  virtual Result<void, Error> set_inner_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual Result<void, Error> set_outer_position(std::int32_t x, std::int32_t y) = 0;
};

class WindowLookup {
 public:
  virtual ~WindowLookup() = default;
  virtual FittableWindow* find_window(std::string_view label) = 0;
};

inline constexpr std::string_view kNoMainWindow = "janela principal não foi criada";

// The set-up hook: the window "main" on its monitor, else on the primary one; with neither it
// keeps its size and place. Any failed query or change fails the hook with its text.
Result<void, std::string> set_up_main_window(WindowLookup& windows);

}  // namespace quillora::shell
