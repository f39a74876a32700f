#pragma once
// The default window icon: 16 x 16 RGBA, rows from the top, the monogram "Q" in light
// letters on a dark blue round badge.
#include <array>
#include <cstdint>

namespace quillora::shell {

inline constexpr int kIconSize = 16;
using IconPixels = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

const IconPixels& default_window_icon();

}  // namespace quillora::shell
