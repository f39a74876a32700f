// The part of the screen's pixels a drawing changed, for the page benchmarks' on-screen figure:
// a composited web view redraws the whole view each frame, so what XDamage reports as drawn says
// nothing of what the frame changed.
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::bench {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ScreenRect&) const = default;
};

// A copy of the screen that, given the pixels just read from a rectangle that was drawn, says
// where they differ from what it held there, and keeps them. Changes in touching 16-px tiles are
// one region, so that a caret's blink or a scroll bar's fade far from the rest stays a region of
// its own.
class ScreenCopy {
 public:
  ScreenCopy(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // `pixels` hold `drawn` (within the screen), `stride` pixels a row, 32 bits a pixel of which the
  // low 24 are the colour (the copy starts black). Returns the bounding boxes of the changed
  // regions, none if nothing changed.
  std::vector<ScreenRect> update(const ScreenRect& drawn, const std::uint32_t* pixels, int stride);

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace quillora::bench
