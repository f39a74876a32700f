#pragma once
// Small pictures made by the tests themselves with the codecs' own encoders.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "images/image.hpp"

namespace quillora::testing {

using images::Image;
using images::PixelLayout;

// Every sample from f(x, y, channel).
Image make_image(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                 const std::function<unsigned(std::uint32_t, std::uint32_t, unsigned)>& f);
// One colour (channels given as 8- or 16-bit values for the layout).
Image solid_image(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                  std::initializer_list<unsigned> channels);

// A TIFF block whose IFD0 holds Orientation = value (type SHORT unless `type` says otherwise).
std::string tiff_orientation_block(unsigned value, bool big_endian = true, std::uint16_t type = 3);

struct JpegOptions {
  int quality = 92;
  bool subsample = true;  // 4:2:0
  std::optional<unsigned> orientation;
  bool progressive = false;
  bool scan_per_component = false;  // sequential, each colour component in a scan of its own
};
// rgb8 or grey8 pictures.
std::string encode_test_jpeg(const Image& image, const JpegOptions& options = {});
// A CMYK JPEG (Adobe inverted) of one colour.
std::string encode_cmyk_jpeg(std::uint32_t width, std::uint32_t height, unsigned c, unsigned m, unsigned y,
                             unsigned k);

struct PngOptions {
  std::optional<unsigned> orientation;
  bool interlaced = false;
  std::optional<std::uint16_t> transparent_grey;  // a tRNS chunk for a grey picture
};
std::string encode_test_png(const Image& image, const PngOptions& options = {});
// A palette PNG; `transparent_first` adds a tRNS chunk making entry 0 transparent.
std::string encode_palette_png(std::uint32_t width, std::uint32_t height, bool transparent_first);
// A PNG with a valid header for these sides and a token picture body: enough for header tests.
std::string png_header_only(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                            std::uint8_t colour_type);

// rgb8 or rgba8, lossless.
std::string encode_test_webp(const Image& image, std::optional<unsigned> orientation = {});
// rgb8, lossy at the given quality.
std::string encode_lossy_webp(const Image& image, float quality);

// Full-size decode of any of the three formats (orientation applied).
Image decode_full(const std::string& bytes);

// The sample at (x, y, channel), 8 or 16 bits.
unsigned sample(const Image& image, std::uint32_t x, std::uint32_t y, unsigned channel);

// Segment markers of a JPEG file up to the start of scan (0xE0 APP0, 0xE1 APP1, 0xDB DQT…).
struct JpegSegment {
  std::uint8_t marker;
  std::string payload;
};
std::vector<JpegSegment> jpeg_segments(const std::string& jpeg);

}  // namespace quillora::testing
