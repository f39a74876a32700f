/*
 * Turns a picture upright while its stored rows arrive one by one from the top. Orientations that
 * keep the sides copy each row, forwards or reversed, directly to its final place. Those that swap
 * the sides first collect rows in a band, because a stored row becomes an upright column; a full
 * band, or the last one, is then written out column by column. The pixel size is turned into a
 * template argument so that the copying loops work with a constant size.
 */
#include "images/orientation.hpp"

#include <algorithm>
#include <cstring>

namespace quillora::images {
namespace {

// Rows held before a side-swapping turn writes them; each upright row then receives runs of up to
// 16 pixels.
constexpr std::uint32_t kBandRows = 16;

template <unsigned N>
inline void copy_pixel(std::uint8_t* dst, const std::uint8_t* src) {
  std::memcpy(dst, src, N);
}

// Writes column x of a band of stored rows as one run in an upright row (orientations 5–8).
template <unsigned N>
void write_band(const std::uint8_t* band, std::uint32_t rows, std::uint32_t first_row, std::uint32_t width,
                std::uint32_t height, Orientation o, Image& out) {
  // Swapping the sides alone is a transpose; these two flags add the reversals. With a stored 3 ×
  // 2 picture and rotate_90, the pixel at x = 0, y = 0 lands in upright row 0, column 1, the top
  // right corner.
  const bool reversed_columns = (o == Orientation::rotate_90 || o == Orientation::transverse);
  const bool reversed_rows = (o == Orientation::transverse || o == Orientation::rotate_270);
  const std::size_t band_stride = std::size_t(width) * N;
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint32_t dy = reversed_rows ? width - 1 - x : x;
    std::uint8_t* dst_row = out.row(dy);
    const std::uint8_t* src = band + std::size_t(x) * N;
    if (reversed_columns) {
      // Stored row y goes to upright column height-1-y.
      std::uint8_t* dst = dst_row + std::size_t(height - 1 - first_row) * N;
      for (std::uint32_t r = 0; r < rows; ++r, src += band_stride, dst -= N) copy_pixel<N>(dst, src);
    } else {
      std::uint8_t* dst = dst_row + std::size_t(first_row) * N;
      for (std::uint32_t r = 0; r < rows; ++r, src += band_stride, dst += N) copy_pixel<N>(dst, src);
    }
  }
}

template <unsigned N>
void reverse_pixels(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t width) {
  const std::uint8_t* s = src + std::size_t(width - 1) * N;
  for (std::uint32_t x = 0; x < width; ++x, dst += N, s -= N) copy_pixel<N>(dst, s);
}

// Calls f with the byte count as a type, so the generic lambda can read it at compile time. Sizes
// not listed are handled as 8 bytes.
template <class F>
void with_pixel_size(unsigned bpp, F&& f) {
  switch (bpp) {
    case 1: f(std::integral_constant<unsigned, 1>{}); break;
    case 2: f(std::integral_constant<unsigned, 2>{}); break;
    case 3: f(std::integral_constant<unsigned, 3>{}); break;
    case 4: f(std::integral_constant<unsigned, 4>{}); break;
    case 6: f(std::integral_constant<unsigned, 6>{}); break;
    default: f(std::integral_constant<unsigned, 8>{}); break;
  }
}

}  // namespace

std::optional<Orientation> orientation_from_tag(unsigned value) {
  if (value < 1 || value > 8) return std::nullopt;
  return static_cast<Orientation>(value);
}

// The output takes its sides swapped for orientations 5 to 8. Only those allocate the band; for
// the others band_ stays null, and put_row returns before reaching it.
OrientedSink::OrientedSink(std::uint32_t stored_width, std::uint32_t stored_height, PixelLayout layout,
                           Orientation orientation)
    : width_(stored_width),
      height_(stored_height),
      bpp_(pixel_bytes(layout)),
      orientation_(orientation),
      out_(swaps_sides(orientation) ? stored_height : stored_width,
           swaps_sides(orientation) ? stored_width : stored_height, layout) {
  if (swaps_sides(orientation)) {
    band_.reset(new std::uint8_t[std::size_t(kBandRows) * width_ * bpp_]);
  }
}

void OrientedSink::put_row(const std::uint8_t* row) {
  // Rows beyond the stored height are ignored, which keeps writes inside the picture.
  if (next_row_ >= height_) return;
  const std::uint32_t y = next_row_++;
  const std::size_t stride = std::size_t(width_) * bpp_;
  switch (orientation_) {
    case Orientation::normal: std::memcpy(out_.row(y), row, stride); return;
    case Orientation::mirror_vertical: std::memcpy(out_.row(height_ - 1 - y), row, stride); return;
    case Orientation::mirror_horizontal:
    case Orientation::rotate_180: {
      std::uint8_t* dst = out_.row(orientation_ == Orientation::rotate_180 ? height_ - 1 - y : y);
      with_pixel_size(bpp_, [&](auto n) { reverse_pixels<decltype(n)::value>(dst, row, width_); });
      return;
    }
    default: break;
  }
  // Remembers which stored row opens the band, since write_band derives the upright columns from
  // it.
  if (band_rows_ == 0) band_first_ = y;
  std::memcpy(band_.get() + std::size_t(band_rows_) * stride, row, stride);
  ++band_rows_;
  // The last band may be short: 20 rows give bands of 16 and 4. With rotate_90 the second starts
  // at row 16 and fills columns 3 down to 0.
  if (band_rows_ == kBandRows || next_row_ == height_) flush_band();
}

void OrientedSink::flush_band() {
  with_pixel_size(bpp_, [&](auto n) {
    write_band<decltype(n)::value>(band_.get(), band_rows_, band_first_, width_, height_, orientation_, out_);
  });
  band_rows_ = 0;
}

// Pushes the rows through a sink into a new picture, even for normal; the source is left
// unchanged.
Image apply_orientation(const Image& image, Orientation orientation) {
  OrientedSink sink(image.width(), image.height(), image.layout(), orientation);
  for (std::uint32_t y = 0; y < image.height(); ++y) sink.put_row(image.row(y));
  return sink.take();
}

}  // namespace quillora::images
