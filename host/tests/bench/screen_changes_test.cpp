// The regions of the screen a drawing changed, from which the page benchmarks' on-screen figure
// tells a key's frame from a caret's blink or a scroll bar's fade.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "screen_changes.hpp"

namespace quillora::bench {

void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

}  // namespace quillora::bench

namespace quillora::testing {
namespace {

using bench::ScreenCopy;
using bench::ScreenRect;

constexpr int kWidth = 128;
constexpr int kHeight = 64;

// A screen's pixels, written by rectangles of one colour.
struct Screen {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0);
  void fill(const ScreenRect& r, std::uint32_t colour) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) pixels[y * kWidth + x] = colour;
  }
  // The drawn rectangle's pixels, as the server hands them over: row after row of its width.
  std::vector<std::uint32_t> read(const ScreenRect& r) const {
    std::vector<std::uint32_t> out;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) out.push_back(pixels[y * kWidth + x]);
    return out;
  }
};

TEST(ScreenCopy, FindsTheRegionsADrawingChanged) {
  const ScreenRect whole{0, 0, kWidth, kHeight};
  struct Case {
    const char* what;
    std::vector<ScreenRect> painted;  // each in its own colour
    ScreenRect drawn;                 // what the server says was drawn
    std::vector<ScreenRect> changed;
  };
  const Case cases[] = {
      {"a redraw of the same pixels", {}, whole, {}},
      {"a caret's blink inside a whole redraw", {{40, 20, 1, 19}}, whole, {{40, 20, 1, 19}}},
      {"a glyph beside the caret is one region",
       {{40, 20, 1, 19}, {41, 22, 9, 17}},
       whole,
       {{40, 20, 10, 19}}},
      {"a caret and a scroll bar's thumb far apart are two",
       {{10, 5, 2, 20}, {124, 2, 3, 60}},
       whole,
       {{10, 5, 2, 20}, {124, 2, 3, 60}}},
      {"changes in tiles that touch at a corner are one",
       {{15, 15, 1, 1}, {16, 16, 1, 1}},
       whole,
       {{15, 15, 2, 2}}},
      {"and at the other corner", {{16, 15, 1, 1}, {15, 16, 1, 1}}, whole, {{15, 15, 2, 2}}},
      {"a region that turns back on itself is one",
       {{0, 40, 1, 1}, {0, 56, 1, 1}, {16, 56, 1, 1}, {32, 56, 1, 1}, {32, 40, 1, 1}},
       whole,
       {{0, 40, 33, 17}}},
      {"a tile between two changes keeps them apart",
       {{15, 0, 1, 1}, {32, 0, 1, 1}},
       whole,
       {{15, 0, 1, 1}, {32, 0, 1, 1}}},
      {"only what was drawn is compared",
       {{0, 0, 8, 8}, {100, 40, 8, 8}},
       {96, 32, 32, 32},
       {{100, 40, 8, 8}}},
      {"a drawing at the screen's far corner", {{127, 63, 1, 1}}, {120, 60, 8, 4}, {{127, 63, 1, 1}}},
  };
  for (const auto& c : cases) {
    Screen screen;
    ScreenCopy copy(kWidth, kHeight);
    const auto before = screen.read(whole);
    EXPECT_TRUE(copy.update(whole, before.data(), kWidth).empty()) << c.what;
    std::uint32_t colour = 0x102030;
    for (const auto& r : c.painted) screen.fill(r, colour += 0x010101);
    const auto after = screen.read(c.drawn);
    EXPECT_EQ(copy.update(c.drawn, after.data(), c.drawn.width), c.changed) << c.what;
    // What it was told is what it holds: the same pixels again change nothing.
    EXPECT_TRUE(copy.update(c.drawn, after.data(), c.drawn.width).empty()) << c.what;
  }
}

TEST(ScreenCopy, ReadsTheColourAloneNotTheUnusedByte) {
  ScreenCopy copy(kWidth, kHeight);
  const ScreenRect area{4, 4, 2, 1};
  const std::vector<std::uint32_t> black{0x00000000, 0x00000000};
  const std::vector<std::uint32_t> marked{0xff000000, 0x7f000001};
  EXPECT_TRUE(copy.update(area, black.data(), area.width).empty());
  EXPECT_EQ(copy.update(area, marked.data(), area.width), (std::vector<ScreenRect>{{5, 4, 1, 1}}));
}

}  // namespace
}  // namespace quillora::testing
