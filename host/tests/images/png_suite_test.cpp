// PNG files made elsewhere: the conformance suite in pngsuite/ (Willem van Schaik's; its licence
// beside the files) and files derived from it. The host's decoder must give the samples that
// libpng reads, refuse every corrupt file ("x…"), check the stream to its end and honour an
// eXIf chunk that follows the image data; its encoder must write what libpng reads back.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/prepare_staged_file.hpp"
#include "images/image_decoder.hpp"
#include "images/image_fixtures.hpp"
#include "images/png_encoder.hpp"
#include "images/reference_png.hpp"
#include "logo/prepare_logo.hpp"

namespace quillora::testing {
namespace {

using images::DecodeFailure;

const std::filesystem::path kSuite = QUILLORA_PNGSUITE_DIR;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string suite_file(const std::string& name) {
  std::string bytes = read_file(kSuite / name);
  if (bytes.empty()) ADD_FAILURE() << "missing " << name;
  return bytes;
}

Result<Image, DecodeFailure> decode(const std::string& bytes, std::uint32_t side = 0) {
  return images::decode_upright(bytes, images::ImageFormat::png, side);
}

// Empty when both hold the same samples; else where they first differ.
std::string difference(const Image& ours, const Image& reference) {
  std::ostringstream out;
  if (ours.layout() != reference.layout() || ours.width() != reference.width() ||
      ours.height() != reference.height()) {
    out << "layout " << int(ours.layout()) << " " << ours.width() << "x" << ours.height() << ", libpng "
        << int(reference.layout()) << " " << reference.width() << "x" << reference.height();
    return out.str();
  }
  const unsigned channels = images::channel_count(ours.layout());
  for (std::uint32_t y = 0; y < ours.height(); ++y) {
    for (std::uint32_t x = 0; x < ours.width(); ++x) {
      for (unsigned c = 0; c < channels; ++c) {
        if (sample(ours, x, y, c) != sample(reference, x, y, c)) {
          out << "(" << x << "," << y << ") channel " << c << ": " << sample(ours, x, y, c) << ", libpng "
              << sample(reference, x, y, c);
          return out.str();
        }
      }
    }
  }
  return {};
}

struct Chunk {
  std::string type;
  std::string bytes;  // length, type, data and CRC
};

std::vector<Chunk> chunks_of(const std::string& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(png[at + i]);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at, 12 + length)});
    at += 12 + length;
  }
  return chunks;
}

std::string assemble(const std::vector<Chunk>& chunks) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  for (const auto& c : chunks) png += c.bytes;
  return png;
}

Chunk make_chunk(const std::string& type, const std::string& data) {
  std::string bytes;
  for (int s = 24; s >= 0; s -= 8) bytes.push_back(char((data.size() >> s) & 0xFF));
  bytes += type + data;
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 4), static_cast<uInt>(4 + data.size()));
  for (int s = 24; s >= 0; s -= 8) bytes.push_back(char((crc >> s) & 0xFF));
  return {type, bytes};
}

// The eXIf chunk moved (or added) just before IEND, after the image data.
std::string with_late_exif(const std::string& png, const std::string& tiff = {}) {
  std::vector<Chunk> chunks = chunks_of(png);
  std::optional<Chunk> exif;
  if (!tiff.empty()) exif = make_chunk("eXIf", tiff);
  std::erase_if(chunks, [&](const Chunk& c) {
    if (c.type != "eXIf") return false;
    if (!exif) exif = c;
    return true;
  });
  if (!exif) throw std::runtime_error("no eXIf to move");
  chunks.insert(chunks.end() - 1, *exif);
  return assemble(chunks);
}

std::vector<std::filesystem::path> suite_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PngSuite, EveryValidFileGivesLibpngsSamplesAndEveryCorruptOneIsRefused) {
  const auto files = suite_files();
  ASSERT_FALSE(files.empty()) << kSuite;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    const std::string bytes = read_file(path);
    auto ours = decode(bytes);
    if (name.starts_with("x")) {
      EXPECT_FALSE(ours.ok()) << name << " is corrupt and was accepted";
      continue;
    }
    const auto reference = read_png_with_libpng(bytes);
    ASSERT_TRUE(reference) << name;
    ASSERT_TRUE(ours.ok()) << name << " was refused";
    EXPECT_EQ(difference(*ours, *reference), "") << name;
  }
}

// Read by hand from the files' inflated, unfiltered rows: a check on the reference reader too.
TEST(PngSuite, SixteenBitSamplesReadByHand) {
  const struct {
    const char* file;
    std::uint32_t x, y;
    std::vector<unsigned> samples;
  } cases[] = {
      {"basn0g16.png", 1, 0, {2304}},
      {"basn2c16.png", 5, 3, {54965, 59193, 0}},
      {"basn4a16.png", 7, 20, {30839, 29597}},
      {"basn6a16.png", 5, 3, {60292, 65535, 0, 12685}},
  };
  for (const auto& c : cases) {
    const std::string bytes = suite_file(c.file);
    auto ours = decode(bytes);
    const auto reference = read_png_with_libpng(bytes);
    ASSERT_TRUE(ours.ok() && reference) << c.file;
    for (unsigned channel = 0; channel < c.samples.size(); ++channel) {
      EXPECT_EQ(sample(*ours, c.x, c.y, channel), c.samples[channel]) << c.file << " channel " << channel;
      EXPECT_EQ(sample(*reference, c.x, c.y, channel), c.samples[channel])
          << c.file << " channel " << channel;
    }
  }
}

// libspng stops reading at the picture's end; libpng reads on and checks the last IDAT's CRC.
TEST(PngSuite, TheStreamIsCheckedToItsEnd) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases;
  for (const char* file : {"basn0g08.png", "basi0g08.png", "basn2c08.png"}) {
    std::vector<Chunk> chunks = chunks_of(suite_file(file));
    auto last_idat =
        std::find_if(chunks.rbegin(), chunks.rend(), [](const Chunk& c) { return c.type == "IDAT"; });
    ASSERT_NE(last_idat, chunks.rend()) << file;
    std::vector<Chunk> flipped = chunks;
    std::string& crc_end = flipped[std::size_t(chunks.rend() - last_idat) - 1].bytes;
    crc_end.back() = static_cast<char>(crc_end.back() ^ 0x01);
    cases.push_back({std::string(file) + " with its last IDAT's CRC flipped", assemble(flipped)});
    std::vector<Chunk> cut(chunks.begin(), chunks.end() - 1);  // no IEND
    cases.push_back({std::string(file) + " without IEND", assemble(cut)});
  }
  for (const auto& c : cases) {
    EXPECT_FALSE(read_png_with_libpng(c.bytes)) << c.name;
    auto ours = decode(c.bytes);
    ASSERT_FALSE(ours.ok()) << c.name;
    EXPECT_EQ(ours.error(), DecodeFailure::pixels) << c.name;
    EXPECT_FALSE(prepare_staged_file(c.bytes, "exame.png").ok()) << c.name;
  }
}

TEST(PngSuite, AnEXifAfterTheImageDataTurnsThePicture) {
  // 32 × 32: every pixel checked against the stored one it must come from.
  const std::string stored = suite_file("basn2c08.png");
  const auto reference = read_png_with_libpng(stored);
  ASSERT_TRUE(reference);
  auto turned = decode(with_late_exif(stored, tiff_orientation_block(6)));
  ASSERT_TRUE(turned.ok());
  ASSERT_EQ(turned->layout(), reference->layout());
  const std::uint32_t h = reference->height();
  for (std::uint32_t y = 0; y < turned->height(); ++y) {
    for (std::uint32_t x = 0; x < turned->width(); ++x) {
      for (unsigned c = 0; c < 3; ++c) {
        // 90° clockwise: the stored bottom-left comes to the top-left.
        ASSERT_EQ(sample(*turned, x, y, c), sample(*reference, y, h - 1 - x, c)) << x << "," << y;
      }
    }
  }
  // The suite's own eXIf file holds orientation 1, early or late.
  const std::string exif_file = suite_file("exif2c08.png");
  auto late = decode(with_late_exif(exif_file));
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(difference(*late, *read_png_with_libpng(exif_file)), "");

  // Landscape photos fitted while they decode, plain and interlaced: a late eXIf gives what
  // the same eXIf before the image data gives.
  const Image photo = make_image(640, 400, PixelLayout::rgb8,
                                 [](auto x, auto y, unsigned c) { return (x / 7 + y / 3 + c * 80) % 256; });
  for (bool interlaced : {false, true}) {
    for (unsigned o : {3u, 6u, 8u}) {
      const std::string early = encode_test_png(photo, {.orientation = o, .interlaced = interlaced});
      const std::string moved = with_late_exif(early);
      ASSERT_NE(moved, early);
      for (std::uint32_t side : {0u, 320u}) {
        auto want = decode(early, side);
        auto got = decode(moved, side);
        ASSERT_TRUE(want.ok() && got.ok()) << o;
        EXPECT_EQ(difference(*got, *want), "")
            << "orientation " << o << " interlaced " << interlaced << " side " << side;
      }
    }
  }
  auto prepared = prepare_staged_file(with_late_exif(encode_test_png(photo, {.orientation = 6})), "foto.png");
  ASSERT_TRUE(prepared.ok());
  EXPECT_EQ(prepared->width, 400u);
  EXPECT_EQ(prepared->height, 640u);
}

// What the host writes, and what the tests' own writer writes, libpng reads back sample for
// sample: 16-bit files from the suite, with and without alpha, plain and interlaced.
TEST(PngSuite, WrittenSamplesAreTheOnesLibpngReadsBack) {
  for (const char* file : {"basn0g16.png", "basn2c16.png", "basn4a16.png", "basn6a16.png", "basi6a16.png",
                           "basn6a08.png", "basn4a08.png"}) {
    const auto source = read_png_with_libpng(suite_file(file));
    ASSERT_TRUE(source) << file;
    const auto written = images::encode_png(*source);
    ASSERT_TRUE(written) << file;
    const auto back = read_png_with_libpng(*written);
    ASSERT_TRUE(back) << file;
    EXPECT_EQ(difference(*back, *source), "") << file;
    const auto fixture = read_png_with_libpng(encode_test_png(*source));
    ASSERT_TRUE(fixture) << file;
    EXPECT_EQ(difference(*fixture, *source), "") << file << " (the tests' writer)";
  }
}

// A 16-bit logo with alpha stays a 16-bit PNG with the file's samples.
TEST(PngSuite, SixteenBitLogosKeepTheirSamples) {
  for (const char* file : {"basn6a16.png", "basn4a16.png"}) {
    const std::string bytes = suite_file(file);
    auto logo = prepare_logo(bytes);
    ASSERT_TRUE(logo.ok()) << file;
    EXPECT_EQ(logo->file_name, "logo.png");
    const auto stored = read_png_with_libpng(logo->bytes);
    ASSERT_TRUE(stored) << file;
    EXPECT_EQ(difference(*stored, *read_png_with_libpng(bytes)), "") << file;
  }
}

// 16-bit exam images become 8-bit JPEGs of the same picture: (v + 128) / 257 before the JPEG's
// own loss, never byte-swapped noise.
TEST(PngSuite, SixteenBitExamImagesKeepTheirPicture) {
  for (const char* file : {"basn0g16.png", "basn2c16.png", "basi2c16.png", "basn6a16.png"}) {
    const std::string bytes = suite_file(file);
    const auto reference = read_png_with_libpng(bytes);
    ASSERT_TRUE(reference) << file;
    auto prepared = prepare_staged_file(bytes, "exame.png");
    ASSERT_TRUE(prepared.ok()) << file;
    const Image stored = decode_full(prepared->bytes);
    ASSERT_EQ(stored.width(), reference->width());
    const unsigned channels = images::channel_count(reference->layout());
    double total = 0;
    for (std::uint32_t y = 0; y < stored.height(); ++y) {
      for (std::uint32_t x = 0; x < stored.width(); ++x) {
        for (unsigned c = 0; c < 3; ++c) {
          const unsigned wide = sample(*reference, x, y, channels >= 3 ? c : 0);
          total += std::abs(int(sample(stored, x, y, c)) - int((wide + 128) / 257));
        }
      }
    }
    EXPECT_LT(total / (stored.width() * stored.height() * 3.0), 4.0) << file;
  }
}

}  // namespace
}  // namespace quillora::testing
