/*
 * Computes a window's new inner size and frame position with plain arithmetic, then applies them
 * through the window interface. The hook gathers a work area and both current sizes first, passes
 * them to the calculation, and resizes before it moves. Subtractions stop at zero and the sum of
 * frame and content stops at the type's maximum, so unusual sizes cannot wrap round into huge
 * ones.
 */
#include "shell/window/fit_main_window.hpp"

#include <algorithm>
#include <limits>

namespace quillora::shell {
namespace {

std::uint32_t minus_or_zero(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// With origin 100, room 1921 and used 1000, the spare 921 halves to 460 and the result is 560.
// When used exceeds room the margin is 0, so the window starts at the area's own origin.
std::int32_t centred(std::int32_t origin, std::uint32_t room, std::uint32_t used) {
  // An odd pixel left over goes to the right or bottom margin.
  const std::int64_t at = std::int64_t(origin) + minus_or_zero(room, used) / 2;
  // The sum is made in 64 bits, and only the upper end needs a clamp: the margin is never
  // negative, so the result cannot fall below the origin.
  return static_cast<std::int32_t>(std::min<std::int64_t>(at, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t saturating_sum(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t(a) + b, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

WindowFit fit_main_window(const WindowFitInput& in) {
  const std::uint32_t frame_w = minus_or_zero(in.outer_width, in.inner_width);
  const std::uint32_t frame_h = minus_or_zero(in.outer_height, in.inner_height);
  // With an outer width of 816, an inner width of 800 and an area 800 wide, the frame takes 16 and
  // the content becomes 784. The 1 steps in when the frame alone fills the area.
  const std::uint32_t width =
      std::min(in.inner_width, std::max<std::uint32_t>(1, minus_or_zero(in.area.width, frame_w)));
  const std::uint32_t height =
      std::min(in.inner_height, std::max<std::uint32_t>(1, minus_or_zero(in.area.height, frame_h)));
  const std::uint32_t total_w = saturating_sum(frame_w, width);
  const std::uint32_t total_h = saturating_sum(frame_h, height);
  return {width, height, centred(in.area.x, in.area.width, total_w),
          centred(in.area.y, in.area.height, total_h)};
}

Result<void, std::string> set_up_main_window(WindowLookup& windows) {
  FittableWindow* window = windows.find_window("main");
  if (!window) return std::string(kNoMainWindow);

  auto area = window->current_monitor_work_area();
  if (!area) return std::move(area).error();
  // A successful query can still hold no work area, so the outer check is for failure and the
  // inner one for absence.
  if (!*area) {
    area = window->primary_monitor_work_area();
    if (!area) return std::move(area).error();
  }
  if (!*area) return {};

  auto inner = window->inner_size();
  if (!inner) return std::move(inner).error();
  auto outer = window->outer_size();
  if (!outer) return std::move(outer).error();

  const WindowFit fit = fit_main_window({inner->first, inner->second, outer->first, outer->second, **area});
  // A failed resize returns before the move, so the window is not placed for a size it did not
  // get.
  if (auto resized = window->set_inner_size(fit.inner_width, fit.inner_height); !resized) {
    return std::move(resized).error();
  }
  if (auto moved = window->set_outer_position(fit.x, fit.y); !moved) return std::move(moved).error();
  return {};
}

}  // namespace quillora::shell
