#include "shell/identity/window_icon.hpp"

#include "shell/identity/monogram.hpp"

namespace quillora::shell {
namespace {

// Drawn while compiling: the same pixels as the 16-pixel icon files.
constexpr IconPixels kIcon = [] {
  IconPixels pixels{};
  draw_monogram(kIconSize, pixels);
  return pixels;
}();

}  // namespace

const IconPixels& default_window_icon() { return kIcon; }

}  // namespace quillora::shell
