// The EXIF orientation table, applied directly and read from each container.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "images/exif_orientation.hpp"
#include "images/image_fixtures.hpp"
#include "images/orientation.hpp"

namespace quillora::testing {
namespace {

using images::Orientation;

// The 3 × 2 grey picture  a b c / d e f  with a..f = 1..6.
Image letters() {
  return make_image(3, 2, PixelLayout::grey8, [](auto x, auto y, unsigned) { return y * 3 + x + 1; });
}

std::vector<std::vector<unsigned>> rows_of(const Image& image) {
  std::vector<std::vector<unsigned>> rows;
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    std::vector<unsigned> row;
    for (std::uint32_t x = 0; x < image.width(); ++x) row.push_back(sample(image, x, y, 0));
    rows.push_back(row);
  }
  return rows;
}

struct Case {
  unsigned tag;
  std::vector<std::vector<unsigned>> upright;
};

const std::vector<Case> kTable = {
    {1, {{1, 2, 3}, {4, 5, 6}}},   {2, {{3, 2, 1}, {6, 5, 4}}},  // mirrored left to right
    {3, {{6, 5, 4}, {3, 2, 1}}},                                 // 180°
    {4, {{4, 5, 6}, {1, 2, 3}}},                                 // mirrored top to bottom
    {5, {{1, 4}, {2, 5}, {3, 6}}},                               // 90° clockwise, then mirrored
    {6, {{4, 1}, {5, 2}, {6, 3}}},                               // 90° clockwise
    {7, {{6, 3}, {5, 2}, {4, 1}}},                               // 270° clockwise, then mirrored
    {8, {{3, 6}, {2, 5}, {1, 4}}},                               // 270° clockwise
};

TEST(Orientation, TableAppliedToAPicture) {
  for (const auto& c : kTable) {
    const auto o = images::orientation_from_tag(c.tag);
    ASSERT_TRUE(o);
    EXPECT_EQ(rows_of(images::apply_orientation(letters(), *o)), c.upright) << "orientation " << c.tag;
  }
}

TEST(Orientation, ValuesOutsideTheTableMeanNoTransform) {
  for (unsigned v : {0u, 9u, 255u, 65535u}) EXPECT_FALSE(images::orientation_from_tag(v)) << v;
}

// Pictures taller than the band the rotation buffers, in both 8-bit RGB and 16-bit RGBA.
TEST(Orientation, RotationsOfLargerPicturesKeepEveryPixel) {
  for (PixelLayout layout : {PixelLayout::rgb8, PixelLayout::rgba16}) {
    const Image source = make_image(
        37, 41, layout, [](auto x, auto y, unsigned c) { return (x * 7 + y * 131 + c * 29) % 251; });
    for (unsigned tag = 1; tag <= 8; ++tag) {
      const Image up = images::apply_orientation(source, *images::orientation_from_tag(tag));
      const bool swap = tag >= 5;
      ASSERT_EQ(up.width(), swap ? 41u : 37u);
      ASSERT_EQ(up.height(), swap ? 37u : 41u);
      // Where the stored pixel (x, y) must land, written out per tag.
      for (std::uint32_t y = 0; y < 41; ++y) {
        for (std::uint32_t x = 0; x < 37; ++x) {
          std::uint32_t ux = x, uy = y;
          switch (tag) {
            case 2: ux = 36 - x; break;
            case 3:
              ux = 36 - x;
              uy = 40 - y;
              break;
            case 4: uy = 40 - y; break;
            case 5:
              ux = y;
              uy = x;
              break;
            case 6:
              ux = 40 - y;
              uy = x;
              break;
            case 7:
              ux = 40 - y;
              uy = 36 - x;
              break;
            case 8:
              ux = y;
              uy = 36 - x;
              break;
          }
          for (unsigned c = 0; c < images::channel_count(layout); ++c) {
            ASSERT_EQ(sample(up, ux, uy, c), sample(source, x, y, c))
                << "tag " << tag << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(ExifOrientation, ReadsBareTiffAndApp1PayloadsInBothByteOrders) {
  for (bool big_endian : {true, false}) {
    for (unsigned tag = 1; tag <= 8; ++tag) {
      const std::string tiff = tiff_orientation_block(tag, big_endian);
      EXPECT_EQ(images::exif_orientation(tiff), images::orientation_from_tag(tag));
      EXPECT_EQ(images::exif_orientation(std::string("Exif\0\0", 6) + tiff),
                images::orientation_from_tag(tag));
    }
  }
}

TEST(ExifOrientation, UnusableBlocksGiveNothing) {
  const std::vector<std::string> blocks = {
      "",
      "garbage that is not TIFF",
      std::string("MM\0*", 4),    // header only
      tiff_orientation_block(0),  // outside 1..8
      tiff_orientation_block(9),
      tiff_orientation_block(6, true, /*LONG*/ 4),  // wrong type
      tiff_orientation_block(6).substr(0, 14),      // cut inside the entry
  };
  for (const auto& block : blocks) EXPECT_FALSE(images::exif_orientation(block)) << block.size();
}

// PNG eXIf, JPEG APP1 and WebP EXIF each turn the decoded picture.
TEST(ExifOrientation, EachContainerTurnsTheDecodedPicture) {
  const Image rgb =
      make_image(3, 2, PixelLayout::rgb8, [](auto x, auto y, unsigned c) { return (y * 3 + x) * 40 + c; });
  for (unsigned tag = 1; tag <= 8; ++tag) {
    const Image png = decode_full(encode_test_png(rgb, {.orientation = tag}));
    const Image expected = images::apply_orientation(rgb, *images::orientation_from_tag(tag));
    ASSERT_EQ(png.width(), expected.width());
    ASSERT_EQ(png.height(), expected.height());
    EXPECT_EQ(0, std::memcmp(png.data(), expected.data(), expected.size_bytes())) << "png tag " << tag;
    const Image webp = decode_full(encode_test_webp(rgb, tag));
    EXPECT_EQ(0, std::memcmp(webp.data(), expected.data(), expected.size_bytes())) << "webp tag " << tag;
  }
  // JPEG is lossy: a 64 × 32 picture, left half red, right half blue, turned by 6 becomes
  // 32 × 64 with red on top.
  const Image halves = make_image(64, 32, PixelLayout::rgb8, [](auto x, auto, unsigned c) {
    return x < 32 ? (c == 0 ? 255u : 0u) : (c == 2 ? 255u : 0u);
  });
  const Image turned = decode_full(encode_test_jpeg(halves, {.orientation = 6}));
  ASSERT_EQ(turned.width(), 32u);
  ASSERT_EQ(turned.height(), 64u);
  EXPECT_GT(sample(turned, 16, 8, 0), 200u);
  EXPECT_GT(sample(turned, 16, 56, 2), 200u);
}

}  // namespace
}  // namespace quillora::testing
