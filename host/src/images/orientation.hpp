#pragma once
// EXIF orientation (tag 274): how the stored rows must be turned to show the picture upright.
#include <cstdint>
#include <optional>

#include "images/image.hpp"
#include "images/row_sink.hpp"

namespace quillora::images {

enum class Orientation : std::uint8_t {
  normal = 1,
  mirror_horizontal = 2,
  rotate_180 = 3,
  mirror_vertical = 4,
  transpose = 5,   // 90° clockwise, then mirrored left to right
  rotate_90 = 6,   // 90° clockwise
  transverse = 7,  // 270° clockwise, then mirrored left to right
  rotate_270 = 8,  // 270° clockwise
};

// Values outside 1..8 mean "no transform".
std::optional<Orientation> orientation_from_tag(unsigned value);

constexpr bool swaps_sides(Orientation o) { return static_cast<int>(o) >= 5; }

// Receives the rows of a picture in stored orientation (width × height as stored) and writes
// them into an upright picture. Rows are buffered in small bands so that a rotation writes
// runs of pixels rather than one pixel per cache line.
class OrientedSink final : public RowSink {
 public:
  OrientedSink(std::uint32_t stored_width, std::uint32_t stored_height, PixelLayout layout,
               Orientation orientation);

  void put_row(const std::uint8_t* row) override;
  // The upright picture; valid once every stored row has been put.
  Image take() { return std::move(out_); }

 private:
  void flush_band();

  std::uint32_t width_;   // stored
  std::uint32_t height_;  // stored
  unsigned bpp_;
  Orientation orientation_;
  Image out_;
  std::uint32_t next_row_ = 0;
  std::unique_ptr<std::uint8_t[]> band_;
  std::uint32_t band_rows_ = 0;
  std::uint32_t band_first_ = 0;
};

// The whole picture turned upright.
Image apply_orientation(const Image& image, Orientation orientation);

}  // namespace quillora::images
