#pragma once
// What a back end implements for the read-only window and monitor queries: a snapshot of the
// calling window's state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillora::shell {

// Physical pixels (logical pixels times the scale factor).
struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct PixelPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct MonitorInfo {
  std::optional<std::string> name;
  PixelPosition position;
  PixelSize size;
  PixelPosition work_position;
  PixelSize work_size;
  double scale_factor = 1;
};

struct WindowSnapshot {
  PixelSize inner_size, outer_size;
  PixelPosition inner_position, outer_position;
  double scale_factor = 1;
  std::string title;
  bool focused = false, fullscreen = false, maximized = false, minimized = false, visible = false;
  bool decorated = true, resizable = true, closable = true, minimizable = true, maximizable = true;
  bool always_on_top = false, enabled = true;
  std::optional<MonitorInfo> current_monitor, primary_monitor;
  std::vector<MonitorInfo> monitors;
};

// Gives the calling window's state, on the main thread.
class WindowStateSource {
 public:
  virtual ~WindowStateSource() = default;
  virtual WindowSnapshot snapshot() = 0;
};

}  // namespace quillora::shell
