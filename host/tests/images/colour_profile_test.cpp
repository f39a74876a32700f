// Pictures that carry an ICC profile, made elsewhere (colour/make_fixtures.sh: cjpeg, exiftool,
// ImageMagick, cwebp) and read against Little CMS's transicc applied to what djpeg, dwebp or
// ImageMagick decode (colour/reference_colours.py): the host must hand over sRGB.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/prepare_staged_file.hpp"
#include "images/image_decoder.hpp"
#include "images/image_fixtures.hpp"
#include "images/image_format.hpp"
#include "logo/prepare_logo.hpp"

namespace quillora::testing {
namespace {

const std::filesystem::path kFixtures = QUILLORA_COLOUR_FIXTURES_DIR;

std::string fixture(const std::string& name) {
  std::ifstream in(kFixtures / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().empty()) ADD_FAILURE() << "missing " << name;
  return bytes.str();
}

using Rgb = std::array<unsigned, 3>;
struct Patch {
  Rgb stored;  // what the file holds, as an unmanaged reader decodes it
  Rgb srgb;    // what a colour-managed reader shows
};
using Patches = std::array<Patch, 8>;

// The sRGB colours the fixtures were made from (make_patches.py).
constexpr std::array<Rgb, 8> kTrueColours{{{230, 20, 20},
                                           {20, 200, 40},
                                           {40, 80, 200},
                                           {250, 220, 30},
                                           {200, 150, 100},
                                           {100, 200, 220},
                                           {128, 128, 128},
                                           {255, 255, 255}}};

// reference_colours.py's output for each fixture.
const Patches kDisplayP3Jpeg{{{{211, 51, 39}, {230, 20, 20}},
                              {{92, 197, 69}, {17, 200, 38}},
                              {{49, 79, 193}, {39, 80, 200}},
                              {{244, 221, 79}, {249, 220, 27}},
                              {{193, 152, 108}, {201, 150, 101}},
                              {{126, 199, 218}, {100, 201, 221}},
                              {{128, 128, 128}, {128, 128, 128}},
                              {{255, 255, 255}, {255, 255, 255}}}};
const Patches kAdobeRgbJpeg{{{{197, 27, 27}, {230, 20, 20}},
                             {{115, 199, 62}, {28, 200, 40}},
                             {{58, 81, 195}, {41, 80, 200}},
                             {{242, 219, 61}, {251, 220, 32}},
                             {{186, 150, 102}, {200, 151, 99}},
                             {{137, 200, 218}, {98, 201, 220}},
                             {{127, 127, 127}, {128, 128, 128}},
                             {{255, 255, 255}, {255, 255, 255}}}};
const Patches kAdobeRgbPng{{{{197, 27, 27}, {230, 20, 20}},
                            {{114, 199, 62}, {20, 200, 40}},
                            {{58, 81, 195}, {41, 80, 200}},
                            {{242, 219, 60}, {251, 220, 29}},
                            {{186, 149, 102}, {200, 150, 99}},
                            {{137, 199, 218}, {99, 200, 220}},
                            {{127, 127, 127}, {128, 128, 128}},
                            {{255, 255, 255}, {255, 255, 255}}}};
const Patches kDisplayP3Webp{{{{211, 51, 39}, {230, 20, 20}},
                              {{93, 197, 70}, {23, 200, 40}},
                              {{50, 79, 193}, {40, 80, 200}},
                              {{245, 221, 80}, {250, 220, 30}},
                              {{192, 152, 107}, {200, 150, 100}},
                              {{126, 198, 217}, {100, 200, 220}},
                              {{128, 128, 128}, {128, 128, 128}},
                              {{255, 255, 255}, {255, 255, 255}}}};

Rgb centre(const Image& image, unsigned patch) {
  const std::uint32_t x = (patch % 4) * 16 + 8, y = (patch / 4) * 16 + 8;
  return {sample(image, x, y, 0), sample(image, x, y, 1), sample(image, x, y, 2)};
}

bool near(const Rgb& a, const Rgb& b, unsigned tolerance) {
  for (unsigned c = 0; c < 3; ++c) {
    if ((a[c] > b[c] ? a[c] - b[c] : b[c] - a[c]) > tolerance) return false;
  }
  return true;
}

std::string text(const Rgb& v) {
  return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
}

TEST(ColourProfile, EmbeddedProfilesGiveTheColoursAColourManagedReaderShows) {
  struct Case {
    const char* file;
    const Patches& patches;
  };
  // The P3 profile fills two APP2 segments; the Adobe RGB one fits in one, and sits in a PNG
  // iCCP chunk. Both sit in WebP ICCP chunks (adobe-rgb.webp is adobe-rgb.png's pixels).
  const Case cases[] = {{"display-p3.jpg", kDisplayP3Jpeg},
                        {"adobe-rgb.jpg", kAdobeRgbJpeg},
                        {"adobe-rgb.png", kAdobeRgbPng},
                        {"display-p3.webp", kDisplayP3Webp},
                        {"adobe-rgb.webp", kAdobeRgbPng}};
  for (const auto& c : cases) {
    const Image image = decode_full(fixture(c.file));
    ASSERT_EQ(image.width(), 64u) << c.file;
    ASSERT_EQ(image.layout(), PixelLayout::rgb8) << c.file;
    for (unsigned p = 0; p < 8; ++p) {
      // Little CMS's 8-bit tables against transicc's floating point.
      EXPECT_TRUE(near(centre(image, p), c.patches[p].srgb, 2))
          << c.file << " patch " << p << ": " << text(centre(image, p)) << " against "
          << text(c.patches[p].srgb);
    }
  }
}

TEST(ColourProfile, ABrokenProfileIsIgnored) {
  // adobe-rgb.jpg's pixels with its profile cut to 300 of its 580 bytes.
  const Image image = decode_full(fixture("broken-profile.jpg"));
  for (unsigned p = 0; p < 8; ++p) {
    EXPECT_TRUE(near(centre(image, p), kAdobeRgbJpeg[p].stored, 0))
        << "patch " << p << ": " << text(centre(image, p));
  }
}

TEST(ColourProfile, StagedImagesAndLogosCarryTheColoursInSrgb) {
  // The stored JPEG has no profile, so its samples must already be sRGB: each patch within
  // quality 70's loss of the colour the fixture was made from.
  auto staged = prepare_staged_file(fixture("display-p3.jpg"), "iphone.jpg");
  ASSERT_TRUE(staged.ok()) << staged.error().message;
  for (const auto& segment : jpeg_segments(staged->bytes)) EXPECT_NE(segment.marker, 0xE2);
  const Image stored = decode_full(staged->bytes);
  for (unsigned p = 0; p < 8; ++p) {
    EXPECT_TRUE(near(centre(stored, p), kDisplayP3Jpeg[p].srgb, 6))
        << "stored patch " << p << ": " << text(centre(stored, p));
  }

  auto logo = prepare_logo(fixture("adobe-rgb.png"));
  ASSERT_TRUE(logo.ok()) << logo.error().message;
  EXPECT_EQ(logo->mime, "image/jpeg");
  const Image shown = decode_full(logo->bytes);
  for (unsigned p = 0; p < 8; ++p) {
    EXPECT_TRUE(near(centre(shown, p), kTrueColours[p], 6))
        << "logo patch " << p << ": " << text(centre(shown, p));
  }
}

}  // namespace
}  // namespace quillora::testing
