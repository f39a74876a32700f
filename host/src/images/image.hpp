/*
 * Holds a picture as one contiguous block, with the layout functions giving the sizes from which
 * strides and row addresses are computed. Rows follow each other without padding. The block has a
 * single owner, so an Image can be moved but not copied.
 */
#pragma once
// A decoded picture in memory: rows of interleaved samples, 8-bit or native-endian 16-bit.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillora::images {

enum class PixelLayout { grey8, grey_alpha8, rgb8, rgba8, grey16, grey_alpha16, rgb16, rgba16 };

constexpr unsigned channel_count(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::grey8:
    case PixelLayout::grey16: return 1;
    case PixelLayout::grey_alpha8:
    case PixelLayout::grey_alpha16: return 2;
    case PixelLayout::rgb8:
    case PixelLayout::rgb16: return 3;
    case PixelLayout::rgba8:
    case PixelLayout::rgba16: return 4;
  }
  // Reached only by a value outside the enumeration; the widest count is the answer then.
  return 4;
}

constexpr unsigned sample_bytes(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::grey16:
    case PixelLayout::grey_alpha16:
    case PixelLayout::rgb16:
    case PixelLayout::rgba16: return 2;
    default: return 1;
  }
}

constexpr unsigned pixel_bytes(PixelLayout layout) { return channel_count(layout) * sample_bytes(layout); }

// Grey has one colour channel and RGB three, so an even count means alpha has been added.
constexpr bool has_alpha(PixelLayout layout) {
  const unsigned channels = channel_count(layout);
  return channels == 2 || channels == 4;
}

class Image {
 public:
  Image() = default;
  // Pixels left uninitialised: every writer fills every row. Throws std::bad_alloc.
  Image(std::uint32_t width, std::uint32_t height, PixelLayout layout);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  PixelLayout layout() const { return layout_; }
  // Widened first, so that the multiplication is done in std::size_t.
  std::size_t stride() const { return std::size_t(width_) * pixel_bytes(layout_); }
  std::size_t size_bytes() const { return stride() * height_; }
  // Tests the pixels, not the sides: a moved-from picture keeps its width and height but counts as
  // empty.
  bool empty() const { return !pixels_; }

  // No bounds check: y must be below height(). For 16-bit layouts the caller casts the bytes to
  // samples.
  std::uint8_t* row(std::uint32_t y) { return pixels_.get() + stride() * y; }
  const std::uint8_t* row(std::uint32_t y) const { return pixels_.get() + stride() * y; }
  std::uint8_t* data() { return pixels_.get(); }
  const std::uint8_t* data() const { return pixels_.get(); }

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  PixelLayout layout_ = PixelLayout::rgb8;
  std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace quillora::images
