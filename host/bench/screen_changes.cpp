/*
 * Compares freshly read pixels with the kept copy row by row, and notes for each tile the box of
 * pixels whose colour changed. A flood fill over that tile grid, which lives only for one call,
 * then joins neighbouring boxes into regions. The copy is overwritten during the comparison, so a
 * later call reports only what changed since those pixels were last passed in.
 */
#include "screen_changes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quillora::bench {

namespace {

constexpr int kTile = 16;
constexpr std::uint32_t kColour = 0x00ffffff;

// The pixels of one tile that changed, as a box (empty when none did).
struct Box {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool empty() const { return right < left; }
  void add(int x, int y) {
    if (empty()) {
      left = right = x;
      top = bottom = y;
      return;
    }
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  void add(const Box& other) {
    // An empty box still holds the corners 0,0 and -1,-1, which would stretch this one to the
    // screen's origin.
    if (other.empty()) return;
    add(other.left, other.top);
    add(other.right, other.bottom);
  }
};

}  // namespace

ScreenCopy::ScreenCopy(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), 0) {}

std::vector<ScreenRect> ScreenCopy::update(const ScreenRect& drawn, const std::uint32_t* pixels, int stride) {
  if (drawn.width <= 0 || drawn.height <= 0) return {};
  const int first_column = drawn.x / kTile;
  const int first_row = drawn.y / kTile;
  // The last pixel is inclusive: x 10 and width 10 cover 10 to 19, so 19 / 16 - 0 + 1 gives 2
  // columns.
  const int columns = (drawn.x + drawn.width - 1) / kTile - first_column + 1;
  const int rows = (drawn.y + drawn.height - 1) / kTile - first_row + 1;
  std::vector<Box> tiles(std::size_t(columns) * std::size_t(rows));
  for (int y = 0; y < drawn.height; ++y) {
    const std::uint32_t* read = pixels + std::size_t(y) * std::size_t(stride);
    std::uint32_t* kept = pixels_.data() + std::size_t(drawn.y + y) * std::size_t(width_) + drawn.x;
    // Most rows of a redrawn view are as they were.
    if (std::memcmp(read, kept, std::size_t(drawn.width) * sizeof *read) == 0) continue;
    const int row = (drawn.y + y) / kTile - first_row;
    for (int x = 0; x < drawn.width; ++x) {
      const bool changed = ((read[x] ^ kept[x]) & kColour) != 0;
      // Stored even if only the top byte differs, so that the same row passes the memcmp next
      // time.
      kept[x] = read[x];
      if (!changed) continue;
      tiles[std::size_t(row) * std::size_t(columns) + std::size_t((drawn.x + x) / kTile - first_column)].add(
          drawn.x + x, drawn.y + y);
    }
  }
  // Touching changed tiles (sides or corners) make one region.
  std::vector<ScreenRect> regions;
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < tiles.size(); ++start) {
    if (tiles[start].empty()) continue;
    Box region;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t at = stack.back();
      stack.pop_back();
      // Several neighbours can push the same tile before it is popped; the first pop empties it,
      // which also marks it visited.
      if (tiles[at].empty()) continue;
      region.add(tiles[at]);
      tiles[at] = Box{};
      const int row = int(at) / columns;
      const int column = int(at) % columns;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int r = row + dy;
          const int c = column + dx;
          if (r < 0 || r >= rows || c < 0 || c >= columns) continue;
          const std::size_t next = std::size_t(r) * std::size_t(columns) + std::size_t(c);
          if (!tiles[next].empty()) stack.push_back(next);
        }
      }
    }
    // Box edges are inclusive, hence the + 1: left 3 and right 3 is a width of 1.
    regions.push_back(
        {region.left, region.top, region.right - region.left + 1, region.bottom - region.top + 1});
  }
  return regions;
}

}  // namespace quillora::bench
