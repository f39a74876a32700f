// Pictures picked as exam files: refusals, the stored JPEG and its preview.
#include <gtest/gtest.h>

#include "files/prepare_staged_file.hpp"
#include "files/refusal_fixtures.hpp"
#include "images/data_url.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

// Also the answer when the bytes start like a known format but its header cannot be read, as the
// damaged JPEG and the bare "%PDF" below show.
const char* const kHeic =
    "Use imagens JPEG, PNG ou WebP, ou arquivos PDF. HEIC/HEIF ainda não é compatível no desktop.";
const char* const kTooLarge =
    "A imagem é grande demais para ser preparada. Reduza a resolução e tente novamente.";
const char* const kAnimated = "WebP animado não é compatível. Use uma imagem estática.";
const char* const kTwelveBit = "JPEG de 12 bits não é compatível. Salve a imagem como JPEG de 8 bits.";
const char* const kDamaged = "A imagem está danificada ou incompleta e não pôde ser lida.";

// The JPEG's frame header rewritten: its marker, precision and sides.
std::string with_frame(std::string jpeg, std::uint8_t marker, std::uint8_t precision, std::uint16_t width,
                       std::uint16_t height) {
  // Starts behind the two-byte start marker and takes the first baseline (C0) or progressive (C2)
  // frame header. After the marker come two length bytes, the precision, the height and then the
  // width, high byte first: 30000 is 0x7530, written as 75 30. The bound on i keeps the last
  // write, at i + 8, inside the string.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const auto m = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
      jpeg[i + 1] = static_cast<char>(marker);
      jpeg[i + 4] = static_cast<char>(precision);
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A lossless WebP whose header claims the largest sides WebP can hold.
std::string claiming_16384_square(std::string webp) {
  EXPECT_EQ(webp.substr(12, 4), "VP8L");
  // The sides are stored less one in 14 bits each, so 16383 stands for 16384. They begin at byte
  // 21: 12 bytes of RIFF header, 4 of chunk name, 4 of chunk size and 1 signature byte. The four
  // bits above them become zero.
  const std::uint32_t bits = 16383u | 16383u << 14;
  for (unsigned i = 0; i < 4; ++i) webp[21 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return webp;
}

// Collects six bits a character and emits a byte whenever eight are there: "/9j/" gives FF D8 FF.
// Bits left over at the end are dropped.
std::string base64_decode(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    // Padding is not in the alphabet, so the first '=' ends the text.
    if (v < 0) break;
    buffer = (buffer << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// Needs a file that has a preview, since the optional is dereferenced unchecked. Decoding the
// whole picture shows that the URL holds a readable JPEG and not just the right prefix.
Image preview_of(const PreparedFile& file) {
  const std::string prefix = "data:image/jpeg;base64,";
  EXPECT_TRUE(file.preview_data_url->starts_with(prefix));
  return decode_full(base64_decode(std::string_view(*file.preview_data_url).substr(prefix.size())));
}

TEST(PrepareStagedFile, RefusedPictures) {
  const Image tiny = solid_image(8, 8, PixelLayout::rgb8, {1, 2, 3});
  std::string damaged_jpeg = encode_test_jpeg(tiny);
  // Keeps the first three bytes, FF D8 FF, so the data still starts like a JPEG, and overwrites
  // the 30 that follow.
  damaged_jpeg.replace(3, 30, std::string(30, '\x07'));
  const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
      {"GIF", {"GIF89a\x01\x00\x01\x00\x80\x00\x00", kHeic}},
      {"BMP", {std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14), kHeic}},
      {"HEIC",
       {std::string("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24),
        kHeic}},
      {"four bytes %PDF", {"%PDF", kHeic}},
      {"damaged JPEG header", {damaged_jpeg, kHeic}},
      {"PNG 20001 x 1", {encode_test_png(solid_image(20001, 1, PixelLayout::grey8, {5})), kTooLarge}},
      {"empty", {"", "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB."}},
      // A 13 MB "PNG" is refused for its size before its format is looked at.
      {"above 12 MiB",
       {"\x89PNG" + std::string(kMaxStagedBytes, '\0'),
        "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB."}},
  };
  for (const auto& [name, c] : cases) {
    auto prepared = prepare_staged_file(c.first, "scan.png");
    ASSERT_FALSE(prepared.ok()) << name;
    EXPECT_EQ(prepared.error().message, c.second) << name;
    // The code follows from the message: the one about count and total size belongs to
    // invalid_file, the others to unsupported_file.
    EXPECT_EQ(prepared.error().code, c.second.starts_with("Selecione") ? "invalid_file" : "unsupported_file")
        << name;
    EXPECT_FALSE(prepared.error().status) << name;
  }
}

// Pictures of an accepted format that cannot be prepared: the message says what is wrong
// with that file, not that its format is not accepted.
TEST(PrepareStagedFile, PictureRefusalsSayWhatIsWrong) {
  const Image photo = make_image(64, 48, PixelLayout::rgb8,
                                 [](auto x, auto y, unsigned c) { return (x * 3 + y * 5 + c * 40) & 0xFF; });
  const std::string jpeg = encode_test_jpeg(photo);
  std::string cut_jpeg = encode_test_jpeg(photo, {.progressive = true});
  // A progressive file spreads the picture over several scans, so losing the last third leaves the
  // header intact and breaks off the picture data.
  cut_jpeg.resize(cut_jpeg.size() * 2 / 3);
  const std::pair<const char*, std::pair<std::string, const char*>> cases[] = {
      {"JPEG claiming 30000 x 30000", {with_frame(jpeg, 0xC0, 8, 30000, 30000), kTooLarge}},
      // Within 20000 a side, 805 MB decoded.
      {"WebP claiming 16384 x 16384", {claiming_16384_square(encode_test_webp(photo)), kTooLarge}},
      {"animated WebP (img2webp)", {refusal_fixture("animated.webp"), kAnimated}},
      {"12-bit JPEG", {with_frame(jpeg, 0xC1, 12, 64, 48), kTwelveBit}},
      {"JPEG cut inside its scans", {cut_jpeg, kDamaged}},
  };
  for (const auto& [name, c] : cases) {
    auto prepared = prepare_staged_file(c.first, "foto.jpg");
    ASSERT_FALSE(prepared.ok()) << name;
    EXPECT_EQ(prepared.error().code, "unsupported_file") << name;
    EXPECT_EQ(prepared.error().message, c.second) << name;
  }
}

// The longer side is brought down to 2000 for the stored file and 720 for the preview, and smaller
// pictures are not enlarged. Orientation 6 swaps the sides first: 4000 x 3000 becomes 3000 x 4000,
// then 1500 x 2000, with a preview of 540 x 720. In the 3000 x 10 case 6.67 rows become 7, and the
// preview's 3 is 7 * 720 / 2000 = 2.52 rounded, where 10 * 720 / 3000 = 2.4 would round to 2.
TEST(PrepareStagedFile, StoredSizesAndPreviews) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t width, height, preview_width, preview_height;
  };
  const Case cases[] = {
      {"1 x 1 PNG", encode_test_png(solid_image(1, 1, PixelLayout::rgb8, {9, 9, 9})), 1, 1, 1, 1},
      {"4000 x 3000 JPEG turned by 6",
       encode_test_jpeg(solid_image(4000, 3000, PixelLayout::rgb8, {90, 120, 150}), {.orientation = 6}), 1500,
       2000, 540, 720},
      {"2000 x 2000 JPEG",
       encode_test_jpeg(solid_image(2000, 2000, PixelLayout::rgb8, {1, 2, 3}), {.orientation = 1}), 2000,
       2000, 720, 720},
      {"1080 x 1920 WebP", encode_test_webp(solid_image(1080, 1920, PixelLayout::rgb8, {5, 6, 7})), 1080,
       1920, 405, 720},
      {"grey 16-bit PNG", encode_test_png(solid_image(3000, 10, PixelLayout::grey16, {9000})), 2000, 7, 720,
       3},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_staged_file(c.bytes, "scan.png");
    ASSERT_TRUE(prepared.ok()) << c.name << ": " << prepared.error().message;
    EXPECT_EQ(prepared->width, c.width) << c.name;
    EXPECT_EQ(prepared->height, c.height) << c.name;
    // The extension follows the stored format, whatever the picked name said.
    EXPECT_EQ(prepared->file_name, "scan.jpg");
    EXPECT_EQ(prepared->mime, "image/jpeg");
    EXPECT_EQ(prepared->kind, "image");
    EXPECT_FALSE(prepared->page_count);
    // The reported sides are compared with those of the decoded bytes, so a wrong report cannot
    // pass.
    const Image stored = decode_full(prepared->bytes);
    EXPECT_EQ(stored.width(), c.width) << c.name;
    EXPECT_EQ(stored.height(), c.height) << c.name;
    const Image preview = preview_of(*prepared);
    EXPECT_EQ(preview.width(), c.preview_width) << c.name;
    EXPECT_EQ(preview.height(), c.preview_height) << c.name;
    // No metadata reaches the stored file: JFIF first, no APP1 (EXIF) or APP2 (ICC).
    const auto segments = jpeg_segments(prepared->bytes);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, 0xE0);
    for (const auto& s : segments) EXPECT_TRUE(s.marker != 0xE1 && s.marker != 0xE2) << c.name;
  }
}

TEST(PrepareStagedFile, TransparentPixelsShowTheirStoredColour) {
  // Alpha is 0 throughout. Blending with a background would give the background's colour, while
  // dropping the alpha channel keeps 200, 10, 10. The tolerance of 4 allows for JPEG loss.
  const std::string png = encode_test_png(solid_image(32, 32, PixelLayout::rgba8, {200, 10, 10, 0}));
  auto prepared = prepare_staged_file(png, "logo.png");
  ASSERT_TRUE(prepared.ok());
  const Image stored = decode_full(prepared->bytes);
  EXPECT_NEAR(sample(stored, 16, 16, 0), 200, 4);
  EXPECT_NEAR(sample(stored, 16, 16, 1), 10, 4);
  EXPECT_NEAR(sample(stored, 16, 16, 2), 10, 4);
}

}  // namespace
}  // namespace quillora::testing
