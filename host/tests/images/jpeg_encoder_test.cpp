// What the JPEG writer puts in its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "images/image_fixtures.hpp"
#include "images/jpeg_encoder.hpp"

namespace quillora::testing {
namespace {

// The JPEG standard's example tables (Annex K), in natural order.
constexpr unsigned kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                       24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Maps file order to natural order: kZigzag[k] is the row-by-row index of the k-th stored entry.
// For k = 2 it gives 8, the first entry of the second row.
constexpr unsigned kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Holds for qualities 50 to 100, where the percentage is 200 - 2 * quality; above 100 the unsigned
// subtraction would wrap. The + 50 rounds to nearest: entry 16 at quality 70 gives (16 * 60 + 50)
// / 100 = 10. At quality 100 the quotient is 0 and the clamp lifts it to 1, since a divisor of
// zero is not allowed.
unsigned scaled(unsigned entry, unsigned quality) {
  const unsigned v = (entry * (200 - 2 * quality) + 50) / 100;
  return std::clamp(v, 1u, 255u);
}

// Tables keyed by their id, in natural order.
std::map<unsigned, std::vector<unsigned>> quant_tables(const std::vector<JpegSegment>& segments) {
  std::map<unsigned, std::vector<unsigned>> out;
  for (const auto& s : segments) {
    if (s.marker != 0xDB) continue;
    // One segment may carry several tables, each one id byte and 64 entries. The 65-byte step fits
    // 8-bit entries only, hence the check on the high four bits.
    for (std::size_t at = 0; at + 65 <= s.payload.size(); at += 65) {
      const unsigned id = static_cast<unsigned char>(s.payload[at]) & 0x0F;
      EXPECT_EQ(static_cast<unsigned char>(s.payload[at]) >> 4, 0u) << "8-bit tables";
      std::vector<unsigned> natural(64);
      for (unsigned k = 0; k < 64; ++k)
        natural[kZigzag[k]] = static_cast<unsigned char>(s.payload[at + 1 + k]);
      // A repeated id replaces the earlier table, so the map's size counts distinct ids.
      out[id] = natural;
    }
  }
  return out;
}

TEST(EncodeJpeg, BaselineFourFourFourWithScaledStandardTables) {
  const Image image = make_image(40, 24, PixelLayout::rgb8,
                                 [](auto x, auto y, unsigned c) { return (x * 5 + y * 9 + c * 70) % 256; });
  for (unsigned quality : {60u, 70u, 85u}) {
    auto jpeg = images::encode_jpeg(image, static_cast<std::uint8_t>(quality));
    ASSERT_TRUE(jpeg.ok());
    const auto segments = jpeg_segments(*jpeg);
    std::vector<std::uint8_t> markers;
    for (const auto& s : segments) markers.push_back(s.marker);
    // JFIF first; no EXIF, ICC or Adobe segment; baseline frame; no restart interval.
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front(), 0xE0);
    // The explicit length keeps the closing NUL, which a plain C string would drop. After these
    // five bytes come two of version, then the unit at 7 and the two densities at 8 to 11.
    EXPECT_EQ(segments.front().payload.substr(0, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(segments.front().payload[7], 0);                                     // density unit none
    EXPECT_EQ(segments.front().payload.substr(8, 4), std::string("\0\1\0\1", 4));  // 1:1
    // A closed list: a progressive frame (0xC2) or a restart interval (0xDD) would fail here.
    for (std::uint8_t m : markers) {
      EXPECT_TRUE(m == 0xE0 || m == 0xDB || m == 0xC0 || m == 0xC4 || m == 0xDA) << std::hex << int(m);
    }
    for (const auto& s : segments) {
      if (s.marker != 0xC0) continue;
      ASSERT_EQ(s.payload[5], 3);  // three components
      // Component entries start at byte 6 and take three bytes each: id, sampling, table. Sampling
      // 0x11 on all three means chroma at full resolution.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<unsigned char>(s.payload[7 + c * 3]), 0x11u);
    }
    const auto tables = quant_tables(segments);
    // Fatal because at(0) and at(1) below throw when a table is absent.
    ASSERT_EQ(tables.size(), 2u);
    for (unsigned i = 0; i < 64; ++i) {
      EXPECT_EQ(tables.at(0)[i], scaled(kLuminance[i], quality)) << "q" << quality << " Y " << i;
      EXPECT_EQ(tables.at(1)[i], scaled(kChrominance[i], quality)) << "q" << quality << " C " << i;
    }
    // The example Huffman tables, recognised by their code-length counts.
    std::set<std::string> counts;
    for (const auto& s : segments) {
      if (s.marker != 0xC4) continue;
      std::size_t at = 0;
      // Each table is a class-and-id byte, 16 counts, then as many symbols as the counts add up
      // to. The first standard table below sums to 12, so the next would start 29 bytes on.
      while (at + 17 <= s.payload.size()) {
        std::string bits = s.payload.substr(at, 17);
        unsigned n = 0;
        for (int i = 1; i <= 16; ++i) n += static_cast<unsigned char>(bits[i]);
        // The leading byte stays in the key, so tables with equal counts but different class or id
        // remain distinct. The symbols are skipped, not compared.
        counts.insert(bits);
        at += 17 + n;
      }
    }
    // The first byte's high digit is 0 for DC and 1 for AC, its low digit the table id.
    const std::set<std::string> standard = {
        std::string("\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00", 17),
        std::string("\x01\x00\x03\x01\x01\x01\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00", 17),
        std::string("\x10\x00\x02\x01\x03\x03\x02\x04\x03\x05\x05\x04\x04\x00\x00\x01\x7d", 17),
        std::string("\x11\x00\x02\x01\x02\x04\x04\x03\x04\x07\x05\x04\x04\x00\x01\x02\x77", 17),
    };
    EXPECT_EQ(counts, standard);
  }
}

TEST(EncodeJpeg, ReadsEveryLayoutAsRgbAndIgnoresAlpha) {
  struct Case {
    const char* name;
    Image image;
    unsigned r, g, b;
  };
  // The 16-bit samples are multiples of 257, so they have exact 8-bit values: 0x8080 is 128 * 257.
  // Zero alpha shows that nothing is blended with a background.
  Case cases[] = {
      {"grey", solid_image(16, 16, PixelLayout::grey8, {100}), 100, 100, 100},
      {"grey+alpha", solid_image(16, 16, PixelLayout::grey_alpha8, {100, 0}), 100, 100, 100},
      {"transparent rgba keeps its colour", solid_image(16, 16, PixelLayout::rgba8, {200, 10, 10, 0}), 200,
       10, 10},
      {"16-bit rgb", solid_image(16, 16, PixelLayout::rgb16, {0x8080, 0x0000, 0xFFFF}), 128, 0, 255},
      {"16-bit grey", solid_image(16, 16, PixelLayout::grey16, {257 * 30}), 30, 30, 30},
  };
  for (auto& c : cases) {
    auto jpeg = images::encode_jpeg(c.image, 95);
    ASSERT_TRUE(jpeg.ok()) << c.name;
    const Image back = decode_full(*jpeg);
    ASSERT_EQ(back.layout(), PixelLayout::rgb8) << c.name;  // three components even for grey
    // One inner pixel is enough for a solid picture; the margin of 3 absorbs colour conversion and
    // quantisation.
    EXPECT_NEAR(sample(back, 8, 8, 0), c.r, 3) << c.name;
    EXPECT_NEAR(sample(back, 8, 8, 1), c.g, 3) << c.name;
    EXPECT_NEAR(sample(back, 8, 8, 2), c.b, 3) << c.name;
  }
}

TEST(EncodeJpeg, RefusesAnEmptyPicture) {
  auto jpeg = images::encode_jpeg(Image(), 70);
  // Fatal, so that error() is read only from a failed result.
  ASSERT_FALSE(jpeg.ok());
  EXPECT_EQ(jpeg.error().code, "image_processing_failed");
  EXPECT_EQ(jpeg.error().message, "Não foi possível preparar a imagem.");
}

}  // namespace
}  // namespace quillora::testing
