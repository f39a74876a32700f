// Decoding under limits: formats, layouts, refusals before any pixel is decoded, damage.
#include <gtest/gtest.h>

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "images/area_resize.hpp"
#include "images/image_decoder.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

using images::DecodeFailure;
using images::ImageFormat;

Result<Image, DecodeFailure> decode(const std::string& bytes, std::uint32_t side = 0) {
  const auto format = images::guess_image_format(bytes);
  if (!format) return DecodeFailure::header;
  return images::decode_upright(bytes, *format, side);
}

std::size_t difference_count(const Image& a, const Image& b) {
  if (a.size_bytes() != b.size_bytes()) return std::max(a.size_bytes(), b.size_bytes());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size_bytes(); ++i) n += a.data()[i] != b.data()[i];
  return n;
}

TEST(ImageFormat, RecognisedOnlyByLeadingBytes) {
  const Image tiny = solid_image(1, 1, PixelLayout::rgb8, {1, 2, 3});
  EXPECT_EQ(images::guess_image_format(encode_test_png(tiny)), ImageFormat::png);
  EXPECT_EQ(images::guess_image_format(encode_test_jpeg(tiny)), ImageFormat::jpeg);
  EXPECT_EQ(images::guess_image_format(encode_test_webp(tiny)), ImageFormat::webp);
  const std::vector<std::string> others = {
      "GIF89a\x01\x00\x01\x00",                 // GIF
      std::string("BM\x3a\0\0\0\0\0\0\0", 10),  // BMP
      std::string("\0\0\0\x18"
                  "ftypheic\0\0\0\0",
                  16),                    // HEIC
      std::string("II*\0\x08\0\0\0", 8),  // TIFF
      "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
      "%PDF",
      "\xFF\xD8",  // too short for a JPEG signature
      "",
  };
  for (const auto& bytes : others) EXPECT_FALSE(images::guess_image_format(bytes)) << bytes;
}

TEST(ImageDecode, LayoutsFollowTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    PixelLayout layout;
  };
  const Image grey = solid_image(4, 3, PixelLayout::grey8, {90});
  const Image rgb = solid_image(4, 3, PixelLayout::rgb8, {90, 10, 200});
  const Case cases[] = {
      {"grey png", encode_test_png(grey), PixelLayout::grey8},
      {"grey png with tRNS", encode_test_png(grey, {.transparent_grey = 90}), PixelLayout::grey_alpha8},
      {"16-bit grey png with tRNS",
       encode_test_png(solid_image(4, 3, PixelLayout::grey16, {300}), {.transparent_grey = 300}),
       PixelLayout::grey_alpha16},
      {"grey+alpha png", encode_test_png(solid_image(4, 3, PixelLayout::grey_alpha8, {9, 99})),
       PixelLayout::grey_alpha8},
      {"rgb png", encode_test_png(rgb), PixelLayout::rgb8},
      {"interlaced rgb png", encode_test_png(rgb, {.interlaced = true}), PixelLayout::rgb8},
      {"rgba png", encode_test_png(solid_image(4, 3, PixelLayout::rgba8, {1, 2, 3, 4})), PixelLayout::rgba8},
      {"palette png", encode_palette_png(4, 3, false), PixelLayout::rgb8},
      {"palette png with tRNS", encode_palette_png(4, 3, true), PixelLayout::rgba8},
      {"16-bit grey png", encode_test_png(solid_image(4, 3, PixelLayout::grey16, {40000})),
       PixelLayout::grey16},
      {"16-bit rgb png", encode_test_png(solid_image(4, 3, PixelLayout::rgb16, {1, 2, 60000})),
       PixelLayout::rgb16},
      {"16-bit rgba png", encode_test_png(solid_image(4, 3, PixelLayout::rgba16, {1, 2, 3, 4})),
       PixelLayout::rgba16},
      {"16-bit grey+alpha png", encode_test_png(solid_image(4, 3, PixelLayout::grey_alpha16, {7, 8})),
       PixelLayout::grey_alpha16},
      {"grey jpeg", encode_test_jpeg(grey), PixelLayout::grey8},
      {"rgb jpeg", encode_test_jpeg(rgb), PixelLayout::rgb8},
      {"cmyk jpeg", encode_cmyk_jpeg(8, 8, 0, 255, 255, 0), PixelLayout::rgb8},
      {"rgb webp", encode_test_webp(rgb), PixelLayout::rgb8},
      {"rgba webp", encode_test_webp(solid_image(4, 3, PixelLayout::rgba8, {1, 2, 3, 4})),
       PixelLayout::rgba8},
  };
  for (const auto& c : cases) {
    auto image = decode(c.bytes);
    ASSERT_TRUE(image.ok()) << c.name;
    EXPECT_EQ(image->layout(), c.layout) << c.name;
  }
}

TEST(ImageDecode, SamplesArriveExactlyFromLosslessFiles) {
  const Image rgb16 = make_image(5, 4, PixelLayout::rgb16,
                                 [](auto x, auto y, unsigned c) { return 1000u * x + 10000u * y + c; });
  const Image back = decode_full(encode_test_png(rgb16));
  ASSERT_EQ(back.size_bytes(), rgb16.size_bytes());
  EXPECT_EQ(0, std::memcmp(back.data(), rgb16.data(), rgb16.size_bytes()));

  const Image palette = decode_full(encode_palette_png(2, 1, true));
  EXPECT_EQ(sample(palette, 0, 0, 3), 0u);  // entry 0 transparent
  EXPECT_EQ(sample(palette, 1, 0, 0), 200u);
  EXPECT_EQ(sample(palette, 1, 0, 3), 255u);

  // Adobe CMYK: full magenta and yellow, no black: red.
  const Image red = decode_full(encode_cmyk_jpeg(8, 8, 0, 255, 255, 0));
  EXPECT_GT(sample(red, 4, 4, 0), 240u);
  EXPECT_LT(sample(red, 4, 4, 1), 15u);
  EXPECT_LT(sample(red, 4, 4, 2), 15u);
}

TEST(ImageDecode, LimitsRefuseBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A real 8 × 8 JPEG whose frame header claims 30000 × 30000, as libjpeg's header reader accepts.
  std::string forged = encode_test_jpeg(solid_image(8, 8, PixelLayout::rgb8, {1, 2, 3}));
  for (std::size_t i = 2; i + 9 < forged.size(); ++i) {
    if (static_cast<unsigned char>(forged[i]) == 0xFF && static_cast<unsigned char>(forged[i + 1]) == 0xC0) {
      forged[i + 5] = char(30000 >> 8);
      forged[i + 6] = char(30000 & 0xFF);
      forged[i + 7] = char(30000 >> 8);
      forged[i + 8] = char(30000 & 0xFF);
      break;
    }
  }
  const Case cases[] = {
      {"png 20001 x 1", encode_test_png(solid_image(20001, 1, PixelLayout::grey8, {0}))},
      {"png 1 x 20001", png_header_only(1, 20001, 8, SPNG_COLOR_TYPE_GRAYSCALE)},
      // 16384 × 4097 RGBA is 268,500,992 bytes: sides within 20000, picture above 256 MiB.
      {"png above 256 MiB", png_header_only(16384, 4097, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)},
      {"jpeg 30000 x 30000", forged},
  };
  for (const auto& c : cases) {
    auto image = decode(c.bytes);
    ASSERT_FALSE(image.ok()) << c.name;
    EXPECT_EQ(image.error(), DecodeFailure::limits) << c.name;
  }
  // 16384 × 4096 RGBA is exactly 256 MiB: past the limits, it fails only on its token data.
  auto at_limit = decode(png_header_only(16384, 4096, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA));
  ASSERT_FALSE(at_limit.ok());
  EXPECT_EQ(at_limit.error(), DecodeFailure::pixels);
}

TEST(ImageDecode, DamagedFilesAreRefused) {
  const Image photo = make_image(64, 48, PixelLayout::rgb8,
                                 [](auto x, auto y, unsigned c) { return (x * 3 + y * 5 + c * 50) % 256; });
  const std::string jpeg = encode_test_jpeg(photo);
  const std::string png = encode_test_png(photo);
  std::string bad_header = jpeg;
  bad_header.replace(2, 40, std::string(40, '\x01'));
  std::string bad_crc = png;
  bad_crc[bad_crc.size() - 20] = static_cast<char>(bad_crc[bad_crc.size() - 20] ^ 0x55);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"jpeg with a damaged header", bad_header},
      {"jpeg cut in its scan", jpeg.substr(0, jpeg.size() * 2 / 3)},
      {"progressive jpeg cut",
       [&] {
         const std::string p = encode_test_jpeg(photo, {.progressive = true});
         return p.substr(0, p.size() - 40);
       }()},
      // The data ends while the first scan's components are listed.
      {"jpeg cut inside its scan header", jpeg.substr(0, jpeg.find("\xFF\xDA") + 7)},
      {"progressive jpeg cut inside its first scan header",
       [&] {
         const std::string p = encode_test_jpeg(photo, {.progressive = true});
         return p.substr(0, p.find("\xFF\xDA") + 7);
       }()},
      // A frame header claiming 76 components (libjpeg checks the count only after the
      // header), cut while they are listed.
      {"jpeg cut inside a frame header of 76 components",
       [&] {
         std::string j = jpeg.substr(0, jpeg.find("\xFF\xC0") + 14);
         j[j.size() - 11] = static_cast<char>(8 + 3 * 76);  // the header's length
         j[j.size() - 5] = 76;                              // its count of components
         return j;
       }()},
      {"png cut in its data", png.substr(0, png.size() / 2)},
      {"png with a corrupt IDAT", bad_crc},
      {"webp cut", encode_test_webp(photo).substr(0, encode_test_webp(photo).size() / 2)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode(c.bytes).ok()) << c.name;
  // A JPEG whose end marker alone is missing is complete.
  EXPECT_TRUE(decode(jpeg.substr(0, jpeg.size() - 2)).ok());
}

// Where each scan after the first begins (with the tables sent before it), and where the end
// marker stands: a file cut at one of these holds whole scans only.
struct ScanBoundaries {
  std::vector<std::size_t> scans;
  std::size_t end_marker = 0;
};
ScanBoundaries scan_boundaries(const std::string& jpeg) {
  ScanBoundaries out;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
  std::size_t at = 2;
  bool in_scan = false;
  while (at + 1 < jpeg.size()) {
    if (byte(at) != 0xFF) {
      ++at;
      continue;
    }
    const unsigned marker = byte(at + 1);
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {  // stuffing, fill, restarts
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) {
      out.end_marker = at;
      break;
    }
    if (in_scan) out.scans.push_back(at);
    in_scan = false;
    const std::size_t length = (std::size_t(byte(at + 2)) << 8) | byte(at + 3);
    if (marker == 0xDA) in_scan = true;
    at += 2 + length;
  }
  return out;
}

TEST(ImageDecode, JpegCutBetweenScansIsRefused) {
  const Image photo = make_image(96, 64, PixelLayout::rgb8,
                                 [](auto x, auto y, unsigned c) { return (x * 5 + y * 3 + c * 70) % 256; });
  const struct {
    const char* name;
    std::string bytes;
    std::size_t scans;
  } files[] = {
      {"colour", encode_test_jpeg(photo, {.progressive = true}), 10},
      {"grey",
       encode_test_jpeg(
           make_image(96, 64, PixelLayout::grey8, [](auto x, auto y, unsigned) { return (x * y) % 256; }),
           {.progressive = true}),
       6},
      {"sequential, a scan per component", encode_test_jpeg(photo, {.scan_per_component = true}), 3},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(decode(f.bytes).ok()) << f.name;
    const ScanBoundaries at = scan_boundaries(f.bytes);
    ASSERT_EQ(at.scans.size() + 1, f.scans) << f.name;
    ASSERT_EQ(at.end_marker + 2, f.bytes.size()) << f.name;
    for (std::size_t i = 0; i < at.scans.size(); ++i) {
      const std::string cut = f.bytes.substr(0, at.scans[i]);
      for (std::uint32_t side : {0u, 24u}) {
        auto image = decode(cut, side);
        ASSERT_FALSE(image.ok()) << f.name << ": " << i + 1 << " of " << f.scans << " scans, fit " << side;
        EXPECT_EQ(image.error(), DecodeFailure::pixels) << f.name;
      }
    }
    // Every scan there, only the end marker missing: the picture is whole.
    auto whole = decode(f.bytes.substr(0, at.end_marker));
    ASSERT_TRUE(whole.ok()) << f.name;
    EXPECT_EQ(difference_count(*whole, decode_full(f.bytes)), 0u) << f.name;
  }
}

TEST(ImageDecode, ReducedDecodeFitsTheUprightPicture) {
  // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
  const auto quadrants = [](std::uint32_t w, std::uint32_t h) {
    return make_image(w, h, PixelLayout::rgb8, [w, h](auto x, auto y, unsigned c) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      if (right && bottom) return 255u;
      const unsigned lit = bottom ? 2 : right ? 1 : 0;
      return c == lit ? 255u : 0u;
    });
  };
  const Image source = quadrants(1600, 1200);
  struct Case {
    std::string bytes;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {encode_test_jpeg(source), 800, 600},  // exactly a 1/2 DCT scale
      {encode_test_jpeg(source, {.orientation = 6}), 600, 800},
      {encode_test_png(source, {.orientation = 6}), 600, 800},
      {encode_test_webp(source, 6), 600, 800},
  };
  for (const auto& c : cases) {
    auto fitted = decode(c.bytes, 800);
    ASSERT_TRUE(fitted.ok());
    ASSERT_EQ(fitted->width(), c.width);
    ASSERT_EQ(fitted->height(), c.height);
    if (c.width == 800) {
      EXPECT_GT(sample(*fitted, 100, 100, 0), 240u);  // red stays top-left
    } else {
      // Turned 90° clockwise: the stored bottom-left (blue) is now top-left, red top-right.
      EXPECT_GT(sample(*fitted, 100, 100, 2), 240u);
      EXPECT_GT(sample(*fitted, 500, 100, 0), 240u);
      EXPECT_LT(sample(*fitted, 500, 100, 2), 15u);
    }
  }
}

// Alpha-free WebPs are reduced by libwebp as it decodes; the result must be the area average
// that the full-size picture would give. Lossless files agree to the rounding of a level;
// lossy ones are averaged in their own colour planes and agree on the whole (edges between
// saturated colours differ most).
TEST(ImageDecode, WebpReducedWhileDecodingIsTheAreaAverage) {
  const Image photo = make_image(1000, 700, PixelLayout::rgb8, [](auto x, auto y, unsigned c) {
    if ((x / 40 + y / 30) % 5 == 0) return 240u;
    return (x * (c + 1) / 5 + y / 3 + c * 60) % 256;
  });
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t width, height;
    int max_difference;
    double mean_difference;
  } cases[] = {
      {"lossless", encode_test_webp(photo), 640, 448, 1, 0.5},
      {"lossless turned by 6", encode_test_webp(photo, 6), 448, 640, 1, 0.5},
      {"lossy", encode_lossy_webp(photo, 90), 640, 448, 64, 1.0},
  };
  for (const auto& c : cases) {
    auto reduced = decode(c.bytes, 640);
    ASSERT_TRUE(reduced.ok()) << c.name;
    const Image expected = images::fit_within(decode_full(c.bytes), 640);
    ASSERT_EQ(reduced->width(), c.width) << c.name;
    ASSERT_EQ(reduced->height(), c.height) << c.name;
    ASSERT_EQ(reduced->layout(), PixelLayout::rgb8) << c.name;
    ASSERT_EQ(expected.width(), c.width) << c.name;
    int worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < expected.size_bytes(); ++i) {
      const int d = std::abs(int(reduced->data()[i]) - int(expected.data()[i]));
      worst = std::max(worst, d);
      total += d;
    }
    EXPECT_LE(worst, c.max_difference) << c.name;
    EXPECT_LT(total / double(expected.size_bytes()), c.mean_difference) << c.name;
  }
  // With alpha the plain average holds too: colour is not weighted by alpha, so an almost
  // transparent pixel keeps the colour it stores (the encoder keeps colour under alpha 1).
  auto clear = decode(encode_test_webp(solid_image(1000, 40, PixelLayout::rgba8, {200, 10, 10, 1})), 640);
  ASSERT_TRUE(clear.ok());
  ASSERT_EQ(clear->width(), 640u);
  EXPECT_EQ(sample(*clear, 300, 10, 0), 200u);
  EXPECT_EQ(sample(*clear, 300, 10, 1), 10u);
  EXPECT_EQ(sample(*clear, 300, 10, 3), 1u);
}

}  // namespace
}  // namespace quillora::testing
