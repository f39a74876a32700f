#pragma once
// The application's monogram: a light "Q" on a dark blue round badge, drawn at any size. The
// window icon and the icon files are all drawn by this one function, so they cannot drift.
// Integer arithmetic only: every compiler and machine draws the same bytes, and the compiler
// can draw the window icon while compiling.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillora::shell {

namespace monogram_detail {

using i64 = std::int64_t;

struct Colour {
  i64 r, g, b;
};
inline constexpr Colour kBadgeTop{0x26, 0x48, 0xa6};
inline constexpr Colour kBadgeBottom{0x1a, 0x33, 0x7d};
inline constexpr Colour kLetter{0xf1, 0xf5, 0xf9};

// Samples per pixel along each axis; coordinates run in half-sample steps so that sample
// centres fall on whole numbers.
inline constexpr i64 kSamples = 16;
inline constexpr i64 kUnit = 2 * kSamples;  // one pixel

constexpr i64 round_div(i64 num, i64 den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// Measures of the 16-pixel design, in sixteenths of its pixels, scaled to the drawn size.
constexpr i64 design(i64 sixteenths, i64 size) { return round_div(sixteenths * size * kUnit, 256); }

struct Ellipse {
  i64 cx, cy, rx, ry;
  constexpr bool contains(i64 x, i64 y) const {
    const i64 dx = x - cx, dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
  }
};

// A straight stroke from a to b, cut square at both ends.
struct Bar {
  i64 ax, ay, bx, by, half_width;
  constexpr bool contains(i64 x, i64 y) const {
    const i64 left = (ax < bx ? ax : bx) - half_width, right = (ax < bx ? bx : ax) + half_width;
    const i64 top = (ay < by ? ay : by) - half_width, bottom = (ay < by ? by : ay) + half_width;
    if (x < left || x > right || y < top || y > bottom) return false;
    const i64 dx = bx - ax, dy = by - ay, qx = x - ax, qy = y - ay;
    const i64 along = qx * dx + qy * dy, length2 = dx * dx + dy * dy;
    if (along < 0 || along > length2) return false;
    return (qx * qx + qy * qy) * length2 - along * along <= half_width * half_width * length2;
  }
};

struct Layout {
  Ellipse badge, outer, inner;
  Bar tail;
};

// The bowl's sides and stroke land on whole pixels at every size, so small icons stay sharp.
constexpr Layout layout_for(i64 size) {
  const i64 centre = size * kUnit / 2;
  const i64 half_width = round_div(size * 4, 16), half_height = round_div(size * 5, 16);
  // An eighth of the size, rounded up only from three quarters: thin rather than blurred.
  i64 stroke = (size * 4 + 8) / 32;
  if (stroke < 1) stroke = 1;
  Layout l{};
  l.badge = {centre, centre, size * kUnit / 2, size * kUnit / 2};
  l.outer = {centre, centre, half_width * kUnit, half_height * kUnit};
  l.inner = {centre, centre, (half_width - stroke) * kUnit, (half_height - stroke) * kUnit};
  // The tail runs from inside the bowl's lower right to beyond it.
  l.tail = {design(136, size), design(152, size), design(204, size), design(206, size), design(15, size)};
  return l;
}

}  // namespace monogram_detail

// size x size pixels (1 to 4096), 8-bit RGBA with straight alpha, rows from the top, into
// out (size * size * 4 bytes; nothing is drawn into a shorter buffer).
constexpr void draw_monogram(int size, std::span<std::uint8_t> out) {
  using namespace monogram_detail;
  if (size < 1 || size > 4096 || out.size() < std::size_t(size) * std::size_t(size) * 4) return;
  const Layout l = layout_for(size);
  const i64 total = kSamples * kSamples;
  for (i64 py = 0; py < size; ++py) {
    const i64 weight = 2 * py + 1;  // the badge's shade runs from top to bottom
    const Colour badge{round_div(kBadgeTop.r * (2 * size - weight) + kBadgeBottom.r * weight, 2 * size),
                       round_div(kBadgeTop.g * (2 * size - weight) + kBadgeBottom.g * weight, 2 * size),
                       round_div(kBadgeTop.b * (2 * size - weight) + kBadgeBottom.b * weight, 2 * size)};
    for (i64 px = 0; px < size; ++px) {
      i64 in_badge = 0, in_letter = 0;
      for (i64 sy = 0; sy < kSamples; ++sy) {
        const i64 y = py * kUnit + 2 * sy + 1;
        for (i64 sx = 0; sx < kSamples; ++sx) {
          const i64 x = px * kUnit + 2 * sx + 1;
          if (!l.badge.contains(x, y)) continue;
          ++in_badge;
          if ((l.outer.contains(x, y) && !l.inner.contains(x, y)) || l.tail.contains(x, y)) ++in_letter;
        }
      }
      const std::size_t at = static_cast<std::size_t>((py * size + px) * 4);
      if (in_badge == 0) {
        out[at] = out[at + 1] = out[at + 2] = out[at + 3] = 0;
        continue;
      }
      const i64 in_plain = in_badge - in_letter;
      out[at] = static_cast<std::uint8_t>(round_div(kLetter.r * in_letter + badge.r * in_plain, in_badge));
      out[at + 1] =
          static_cast<std::uint8_t>(round_div(kLetter.g * in_letter + badge.g * in_plain, in_badge));
      out[at + 2] =
          static_cast<std::uint8_t>(round_div(kLetter.b * in_letter + badge.b * in_plain, in_badge));
      out[at + 3] = static_cast<std::uint8_t>(round_div(in_badge * 255, total));
    }
  }
}

}  // namespace quillora::shell
