#pragma once
// Fitting the main window to its monitor's work area at start-up: the window shrinks (never
// grows, never below 1 x 1) until the whole of it, border included, fits, and is centred.
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/backend/fittable_window.hpp"

namespace quillora::shell {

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

inline constexpr std::string_view kNoMainWindow = "janela principal não foi criada";

// The set-up hook: the window "main" on its monitor, else on the primary one; with neither it
// keeps its size and place. Any failed query or change fails the hook with its text.
Result<void, std::string> set_up_main_window(WindowLookup& windows);

}  // namespace quillora::shell
