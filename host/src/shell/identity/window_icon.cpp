#include "shell/identity/window_icon.hpp"

#include <string_view>

namespace quillora::shell {
namespace {

// '#' letter, 'o' badge, '.' transparent.
constexpr std::string_view kArt =
    "......oooo......"
    "....oooooooo...."
    "...oooooooooo..."
    "..oooo####oooo.."
    ".oooo##oo##oooo."
    ".ooo##oooo##ooo."
    "oooo##oooo##oooo"
    "oooo##oooo##oooo"
    "oooo##oooo##oooo"
    "oooo##o##o##oooo"
    ".ooo##oo####ooo."
    ".oooo##oo##oooo."
    "..oooo####o##o.."
    "...oooooooooo..."
    "....oooooooo...."
    "......oooo......";
static_assert(kArt.size() == kIconSize * kIconSize);

constexpr IconPixels paint() {
  IconPixels pixels{};
  for (std::size_t i = 0; i < kArt.size(); ++i) {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    if (kArt[i] == 'o') r = 0x1e, g = 0x3a, b = 0x8a, a = 0xff;
    if (kArt[i] == '#') r = 0xf1, g = 0xf5, b = 0xf9, a = 0xff;
    pixels[i * 4] = r, pixels[i * 4 + 1] = g, pixels[i * 4 + 2] = b, pixels[i * 4 + 3] = a;
  }
  return pixels;
}

constexpr IconPixels kIcon = paint();

}  // namespace

const IconPixels& default_window_icon() { return kIcon; }

}  // namespace quillora::shell
