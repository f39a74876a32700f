#pragma once
// What a back end implements for the start-up's window fit: one window's monitor, size and
// place, and finding a window by its label.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.hpp"

namespace quillora::shell {

// Physical pixels throughout.
struct WorkArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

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

}  // namespace quillora::shell
