// Clinic logos: input bounds, formats, sizes, the JPEG/PNG choice and the 2 MiB bound.
#include <gtest/gtest.h>

#include <random>

#include "files/refusal_fixtures.hpp"
#include "images/image_fixtures.hpp"
#include "logo/prepare_logo.hpp"

namespace quillora::testing {
namespace {

// Expected for every input whose format is not recognised, so the GIF, BMP and HEIC cases share it
// with SVG.
const char* const kSvgText = "Use uma logomarca JPEG, PNG ou WebP. SVG não é aceito por segurança.";
const char* const kInvalid = "Não foi possível preparar essa logomarca.";

TEST(PrepareLogo, RefusedInputs) {
  // Each entry holds the case's name, then the input bytes, then the expected code and message.
  const std::pair<const char*, std::pair<std::string, std::pair<std::string, std::string>>> cases[] = {
      {"empty", {"", {"invalid_file", kInvalid}}},
      {"one byte above 20 MiB",
       {std::string(kMaxLogoPickBytes + 1, '\xFF'),
        {"invalid_file", "A logomarca escolhida excede 20 MB. Escolha uma imagem menor."}}},
      // Exactly 20 MiB goes on to the format test.
      {"20 MiB of no format", {std::string(kMaxLogoPickBytes, 'x'), {"unsupported_file", kSvgText}}},
      {"SVG",
       {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>",
        {"unsupported_file", kSvgText}}},
      {"GIF", {"GIF89a\x01\x00\x01\x00\x80\x00\x00", {"unsupported_file", kSvgText}}},
      {"BMP", {std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14), {"unsupported_file", kSvgText}}},
      {"HEIC",
       {std::string("\0\0\0\x18"
                    "ftypheic\0\0\0\0",
                    16),
        {"unsupported_file", kSvgText}}},
      {"PNG cut short",
       {encode_test_png(solid_image(50, 50, PixelLayout::rgb8, {1, 2, 3})).substr(0, 40),
        {"unsupported_file", "A imagem está danificada ou incompleta e não pôde ser lida."}}},
      {"animated WebP (img2webp)",
       {refusal_fixture("animated.webp"),
        {"unsupported_file", "WebP animado não é compatível. Use uma imagem estática."}}},
  };
  for (const auto& [name, c] : cases) {
    auto logo = prepare_logo(c.first);
    ASSERT_FALSE(logo.ok()) << name;
    EXPECT_EQ(logo.error().code, c.second.first) << name;
    // The code alone would not tell the cases apart: an unknown format, a damaged PNG and an
    // animated WebP all give unsupported_file.
    EXPECT_EQ(logo.error().message, c.second.second) << name;
  }
}

TEST(PrepareLogo, OutcomesByLayoutAndSize) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* file_name;
    std::uint32_t width, height;
  };
  const Image rgb = solid_image(1600, 1200, PixelLayout::rgb8, {20, 90, 160});
  // The longer side is brought down to 800 and smaller images keep their size. Orientation 8 swaps
  // the sides first: 600 x 1000 becomes 1000 x 600, then 800 x 480. For 801 x 600 the height is
  // 600 * 800 / 801 = 599.25, hence 599. An alpha channel alone decides for PNG, even when each
  // pixel is opaque; the other layouts become JPEG, whatever the input format was.
  const Case cases[] = {
      {"1600 x 1200 JPEG", encode_test_jpeg(rgb), "logo.jpg", 800, 600},
      {"300 x 200 JPEG with EXIF",
       encode_test_jpeg(solid_image(300, 200, PixelLayout::rgb8, {1, 2, 3}), {.orientation = 1}), "logo.jpg",
       300, 200},
      {"600 x 1000 JPEG turned by 8",
       encode_test_jpeg(solid_image(600, 1000, PixelLayout::rgb8, {1, 2, 3}), {.orientation = 8}), "logo.jpg",
       800, 480},
      {"opaque RGBA PNG", encode_test_png(solid_image(64, 64, PixelLayout::rgba8, {1, 2, 3, 255})),
       "logo.png", 64, 64},
      {"RGB PNG", encode_test_png(solid_image(64, 64, PixelLayout::rgb8, {1, 2, 3})), "logo.jpg", 64, 64},
      {"801 x 600 PNG", encode_test_png(solid_image(801, 600, PixelLayout::rgb8, {1, 2, 3})), "logo.jpg", 800,
       599},
      {"grey JPEG", encode_test_jpeg(solid_image(40, 30, PixelLayout::grey8, {100})), "logo.jpg", 40, 30},
      {"RGBA WebP", encode_test_webp(solid_image(900, 90, PixelLayout::rgba8, {1, 2, 3, 4})), "logo.png", 800,
       80},
      {"RGB WebP", encode_test_webp(solid_image(90, 90, PixelLayout::rgb8, {1, 2, 3})), "logo.jpg", 90, 90},
  };
  for (const auto& c : cases) {
    auto logo = prepare_logo(c.bytes);
    ASSERT_TRUE(logo.ok()) << c.name << ": " << logo.error().message;
    EXPECT_EQ(logo->file_name, c.file_name) << c.name;
    // The file name and the type must agree, so the expected type is derived from the name.
    EXPECT_EQ(logo->mime, std::string(c.file_name) == "logo.png" ? "image/png" : "image/jpeg") << c.name;
    EXPECT_EQ(logo->width, c.width) << c.name;
    EXPECT_EQ(logo->height, c.height) << c.name;
    // Decoding the result shows that the reported size is that of the encoded pixels too.
    const Image back = decode_full(logo->bytes);
    EXPECT_EQ(back.width(), c.width) << c.name;
    EXPECT_EQ(back.height(), c.height) << c.name;
    if (logo->mime == "image/jpeg") {
      // 0xE1 is APP1, the segment that carries EXIF.
      for (const auto& s : jpeg_segments(logo->bytes)) EXPECT_NE(s.marker, 0xE1) << c.name;  // no EXIF
    }
  }
}

// PNG chunks after the signature.
std::vector<std::string> png_chunk_types(const std::string& png) {
  std::vector<std::string> types;
  // The signature takes 8 bytes. A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte
  // CRC, so the next one starts 12 + length further on: IHDR, with 13 bytes of data, leads from 8
  // to 33.
  std::size_t at = 8;
  while (at + 8 <= png.size()) {
    // The length is big-endian. Without the cast to unsigned char, a byte of 0x80 or more could be
    // sign-extended and spoil the higher bits.
    const std::size_t length = (std::size_t(static_cast<unsigned char>(png[at])) << 24) |
                               (std::size_t(static_cast<unsigned char>(png[at + 1])) << 16) |
                               (std::size_t(static_cast<unsigned char>(png[at + 2])) << 8) |
                               std::size_t(static_cast<unsigned char>(png[at + 3]));
    types.push_back(png.substr(at + 4, 4));
    at += 12 + length;
  }
  return types;
}

TEST(PrepareLogo, PngKeepsLayoutAndDepthWithoutMetadata) {
  const struct {
    const char* name;
    Image image;
    int depth, colour_type;
  } cases[] = {
      {"16-bit RGBA", solid_image(10, 10, PixelLayout::rgba16, {60000, 2, 3, 40000}), 16, 6},
      {"grey with alpha", solid_image(10, 10, PixelLayout::grey_alpha8, {9, 200}), 8, 4},
      {"16-bit grey with alpha", solid_image(10, 10, PixelLayout::grey_alpha16, {9, 200}), 16, 4},
  };
  for (const auto& c : cases) {
    // The images are square and of one colour, so the turn asked for by orientation 6 cannot
    // disturb the size or the sample compared below.
    auto logo = prepare_logo(encode_test_png(c.image, {.orientation = 6}));
    ASSERT_TRUE(logo.ok()) << c.name;
    EXPECT_EQ(logo->file_name, "logo.png");
    // IHDR's fields start at 16, after the signature, length and type; width and height take 8
    // bytes, which puts the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(static_cast<unsigned char>(logo->bytes[24]), c.depth) << c.name;
    EXPECT_EQ(static_cast<unsigned char>(logo->bytes[25]), c.colour_type) << c.name;
    // The whole list is compared, so an extra metadata chunk fails the test, and so would pixel
    // data split over several IDAT chunks.
    EXPECT_EQ(png_chunk_types(logo->bytes), (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << c.name;
    const Image back = decode_full(logo->bytes);
    EXPECT_EQ(sample(back, 5, 5, 0), sample(c.image, 5, 5, 0)) << c.name;
  }
}

TEST(PrepareLogo, TheEncodedLogoIsBoundedAtTwoMiB) {
  // The limit itself is accepted. An empty result is refused with the same code and message as one
  // that is a byte too large.
  const std::pair<std::size_t, bool> sizes[] = {
      {0, false}, {1, true}, {kMaxClinicLogoBytes, true}, {kMaxClinicLogoBytes + 1, false}};
  for (const auto& [size, ok] : sizes) {
    auto checked = check_prepared_logo_size(size);
    EXPECT_EQ(checked.ok(), ok) << size;
    if (!ok) {
      EXPECT_EQ(checked.error().code, "logo_too_large");
      EXPECT_EQ(checked.error().message,
                "A logomarca preparada excede 2 MB. Escolha uma imagem mais simples.");
    }
  }
  // 800 × 800 of 16-bit RGBA noise compresses to about 5 MB.
  std::mt19937 random(7);
  // At 800 x 800 the noise is not scaled, which would smooth it. Its samples take 800 * 800 * 8 =
  // 5,120,000 bytes, and the fixed seed makes them the same on each run.
  const Image noise = make_image(800, 800, PixelLayout::rgba16,
                                 [&](auto, auto, unsigned) { return unsigned(random() & 0xFFFF); });
  auto logo = prepare_logo(encode_test_png(noise));
  ASSERT_FALSE(logo.ok());
  EXPECT_EQ(logo.error().code, "logo_too_large");
}

TEST(StagedLogoStore, HoldsOnlyTheLogoPickedLast) {
  StagedLogoStore store;
  const Uuid first = Uuid::random_v4(), second = Uuid::random_v4();
  store.replace_all(first, {"a", "logo.png", "image/png"});
  store.replace_all(second, {"b", "logo.jpg", "image/jpeg"});
  // replace_all drops what was staged before, even under another id.
  EXPECT_FALSE(store.copy(first));
  ASSERT_TRUE(store.copy(second));
  // copy leaves the logo staged: it is called twice here and the store still holds one entry.
  EXPECT_EQ(store.copy(second)->bytes, "b");
  EXPECT_EQ(store.size(), 1u);
  store.remove(first);  // not staged: nothing happens
  EXPECT_EQ(store.size(), 1u);
  store.remove(second);
  EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace quillora::testing
