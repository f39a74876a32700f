// The committed icon files: the tool redraws them byte for byte, and each file holds the
// monogram at the sizes and in the formats its platform expects, read back with a reader of
// our own rather than the writer.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "images/image_decoder.hpp"
#include "shell/identity/monogram.hpp"
#include "shell/identity/window_icon.hpp"
#include "support/file_bytes.hpp"

// Checks the committed icon files against the drawing code and against their container formats.
// One test runs the drawing tool into a temporary folder and compares its output with the
// committed files. The others walk the Linux PNGs, the ICO and the ICNS by hand. PNG images go
// through expect_png_of_size, whether they stand alone or sit inside a container, while the ICO's
// bitmaps are unpacked in place. Both paths compare pixels with drawn(), whose cache is shared by
// the tests.
extern char** environ;

namespace quillora::shell {

using quillora::testing::read_file;
namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;

const fs::path kCommitted = QUILLORA_ICONS_DIR;

// The list serves twice: its length is the number of files the tool must write, and its names are
// the files compared. A new output of the tool has to be added here as well.
const std::vector<std::string> kFiles = {"linux/icon.png",       "linux/16x16.png",   "linux/24x24.png",
                                         "linux/32x32.png",      "linux/48x48.png",   "linux/64x64.png",
                                         "linux/128x128.png",    "linux/256x256.png", "linux/512x512.png",
                                         "linux/128x128@2x.png", "macos/icon.icns",   "windows/icon.ico"};

// Starts at the last byte, so the bytes 00 01 read with count 2 give 1, then 1 << 8 | 0 = 256. The
// result is 32 bits wide, so count may be at most 4. The cast keeps a byte such as 0x80 from being
// sign-extended over the higher bits, and at() throws rather than reading past the end.
std::uint32_t little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
  return value;
}

// Most significant byte first, as PNG and ICNS store their numbers: 00 00 01 00 gives 256.
std::uint32_t big32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
  return value;
}

// The monogram as drawn at a size; larger sizes are only checked through their headers, since
// drawing them unoptimised would take long.
const Pixels& drawn(int size) {
  // A std::map keeps its elements in place when others are inserted, so a reference returned for
  // one size stays valid after another size is drawn.
  static std::map<int, Pixels> cache;
  auto& pixels = cache[size];
  // operator[] has just inserted an empty vector for a new size, and emptiness is what marks a
  // size as not yet drawn.
  if (pixels.empty()) {
    pixels.resize(std::size_t(size) * size * 4);
    draw_monogram(size, pixels);
  }
  return pixels;
}
// The limit is inclusive. The 512 and 1024 pixel images are still decoded, but only the number of
// their bytes is checked.
constexpr int kLargestCompared = 256;

// A PNG's sides from its header, after checking it is 8-bit RGBA; and its decoded pixels.
struct Png {
  std::uint32_t width = 0, height = 0;
  // Stays empty when decoding fails or gives another layout, so the caller's pixel or byte-count
  // check fails too.
  Pixels rgba;
};

Png read_png(const std::string& bytes) {
  Png png;
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. EXPECT does not leave the function, and ASSERT cannot be used where a value is
  // returned, hence the separate return before the fixed offsets are read.
  EXPECT_GE(bytes.size(), 33u);
  if (bytes.size() < 33) return png;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  png.width = big32(bytes, 16);
  png.height = big32(bytes, 20);
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
  auto decoded = images::decode_upright(bytes, images::ImageFormat::png, 0);
  EXPECT_TRUE(decoded.ok());
  if (decoded.ok() && decoded->layout() == images::PixelLayout::rgba8) {
    png.rgba.assign(decoded->data(), decoded->data() + decoded->size_bytes());
  }
  return png;
}

void expect_png_of_size(const std::string& bytes, int size) {
  const Png png = read_png(bytes);
  EXPECT_EQ(png.width, std::uint32_t(size));
  EXPECT_EQ(png.height, std::uint32_t(size));
  if (size <= kLargestCompared) {
    EXPECT_TRUE(png.rgba == drawn(size)) << "the pixels differ from the monogram at " << size;
  } else {
    EXPECT_EQ(png.rgba.size(), std::size_t(size) * size * 4);
  }
}

class TemporaryFolder {
 public:
  // mkdtemp replaces the X's in the string itself, so it needs a writable buffer. On failure path_
  // stays empty, which the test must check before using the folder.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillora-icons-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    // The overload taking an error code reports a failed removal there instead of throwing, which
    // inside a destructor would end the program.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Returns the tool's exit code, or -1 when it could not be started, could not be waited for, or
// was ended by a signal. Waiting for the exit also means the output is complete before it is
// compared.
int run_tool(const fs::path& output) {
  // argv needs pointers to writable characters, so the arguments live in named strings that
  // outlast the spawn call.
  std::string program = QUILLORA_ICON_RENDER, flag = "--output", folder = output.string();
  char* argv[] = {program.data(), flag.data(), folder.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IconFilesTest, TheToolRedrawsTheCommittedFilesByteForByte) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  ASSERT_EQ(run_tool(folder.path()), 0);
  std::size_t written = 0;
  // Folders are not counted. The total catches a file the list does not know, and the loop below
  // catches one that is missing or different.
  for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
    written += entry.is_regular_file();
  EXPECT_EQ(written, kFiles.size());
  for (const auto& name : kFiles) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(kCommitted / name)) << "build regenerate_icons";
    // A difference means the drawing changed without regenerate_icons being run.
    EXPECT_TRUE(read_file(folder.path() / name) == read_file(kCommitted / name));
  }
}

TEST(IconFilesTest, LinuxFilesArePngsOfTheSizesTheirNamesGive) {
  const std::vector<std::pair<std::string, int>> files = {
      {"icon.png", 512},    {"16x16.png", 16},      {"24x24.png", 24},    {"32x32.png", 32},
      {"48x48.png", 48},    {"64x64.png", 64},      {"128x128.png", 128}, {"256x256.png", 256},
      {"512x512.png", 512}, {"128x128@2x.png", 256}};
  for (const auto& [name, size] : files) {
    SCOPED_TRACE(name);
    expect_png_of_size(read_file(kCommitted / "linux" / name), size);
  }
  const Png small = read_png(read_file(kCommitted / "linux" / "16x16.png"));
  const IconPixels& icon = default_window_icon();
  EXPECT_TRUE(small.rgba == Pixels(icon.begin(), icon.end()))
      << "the window icon and the 16-pixel file differ";
}

TEST(IconFilesTest, WindowsIconHoldsElevenImagesStartingWithTheWindowIcon) {
  const std::string file = read_file(kCommitted / "windows" / "icon.ico");
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(little(file, 0, 2), 0u);
  EXPECT_EQ(little(file, 2, 2), 1u) << "an icon, not a cursor";
  const std::vector<int> sizes = {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256};
  ASSERT_EQ(little(file, 4, 2), sizes.size());
  ASSERT_GE(file.size(), 6 + 16 * sizes.size());

  // The images begin right after the directory: a 6-byte header and eleven entries of 16 bytes
  // make 182.
  std::size_t expected_offset = 6 + 16 * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int size = sizes[i];
    SCOPED_TRACE(size);
    const std::size_t entry = 6 + 16 * i;
    // The field is a single byte, so 256 is stored as 256 % 256 = 0, while the smaller sizes stand
    // as they are.
    EXPECT_EQ(little(file, entry, 1), std::uint32_t(size % 256)) << "width (0 for 256)";
    EXPECT_EQ(little(file, entry + 1, 1), std::uint32_t(size % 256)) << "height (0 for 256)";
    EXPECT_EQ(little(file, entry + 4, 2), 1u) << "planes";
    EXPECT_EQ(little(file, entry + 6, 2), 32u) << "bits per pixel";
    const std::uint32_t length = little(file, entry + 8, 4), offset = little(file, entry + 12, 4);
    EXPECT_EQ(offset, expected_offset) << "images follow one another";
    ASSERT_LE(std::size_t(offset) + length, file.size());
    // Each offset must equal the end of the image before it, so a gap or an overlap fails at the
    // next entry, and spare bytes at the end fail after the loop.
    expected_offset = std::size_t(offset) + length;
    const std::string image = file.substr(offset, length);

    if (size == 256) {
      expect_png_of_size(image, 256);
      continue;
    }
    // A 32-bit bitmap of twice the height, then the mask, rows from the bottom.
    const std::size_t pixel_bytes = std::size_t(size) * size * 4,
                      mask_stride = (std::size_t(size) + 31) / 32 * 4;
    // Header, colour rows and mask rows: for 16 pixels 40 + 1024 + 4 * 16 = 1128 bytes. The exact
    // match is what allows the unchecked indexing in the loops below.
    ASSERT_EQ(image.size(), 40 + pixel_bytes + mask_stride * size);
    EXPECT_EQ(little(image, 0, 4), 40u);
    EXPECT_EQ(little(image, 4, 4), std::uint32_t(size));
    EXPECT_EQ(little(image, 8, 4), std::uint32_t(2 * size));
    EXPECT_EQ(little(image, 14, 2), 32u);
    EXPECT_EQ(little(image, 16, 4), 0u) << "uncompressed";
    Pixels rgba(pixel_bytes);
    bool mask_matches = true;
    for (int y = 0; y < size; ++y) {
      // Rows are stored bottom first, so y = 0, the top row, is read from stored row size - 1.
      const std::size_t row = 40 + std::size_t(size - 1 - y) * size * 4;
      const std::size_t mask_row = 40 + pixel_bytes + std::size_t(size - 1 - y) * mask_stride;
      for (int x = 0; x < size; ++x) {
        const std::size_t from = row + std::size_t(x) * 4, to = (std::size_t(y) * size + x) * 4;
        // The bitmap stores blue, green, red, alpha; swapping the first and third bytes gives the
        // RGBA order of drawn().
        rgba[to] = static_cast<std::uint8_t>(image[from + 2]);
        rgba[to + 1] = static_cast<std::uint8_t>(image[from + 1]);
        rgba[to + 2] = static_cast<std::uint8_t>(image[from]);
        rgba[to + 3] = static_cast<std::uint8_t>(image[from + 3]);
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under 0x80 >> 2 = 0x20.
        const bool masked = static_cast<std::uint8_t>(image[mask_row + x / 8]) & (0x80 >> (x % 8));
        mask_matches = mask_matches && masked == (rgba[to + 3] == 0);
      }
    }
    EXPECT_TRUE(mask_matches) << "the mask marks exactly the transparent pixels";
    EXPECT_TRUE(rgba == drawn(size)) << "the pixels differ from the monogram";
    if (i == 0) {
      const IconPixels& icon = default_window_icon();
      EXPECT_TRUE(rgba == Pixels(icon.begin(), icon.end())) << "the first image is the window icon";
    }
  }
  EXPECT_EQ(expected_offset, file.size()) << "nothing after the last image";
}

TEST(IconFilesTest, MacIconListsOnePngEntryPerTypeAtItsSize) {
  const std::string file = read_file(kCommitted / "macos" / "icon.icns");
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(file.substr(0, 4), "icns");
  EXPECT_EQ(big32(file, 4), file.size()) << "the header gives the file's length";
  // Keyed by type, because several types share a pixel size: icp5 and ic11 are both 32 pixels.
  const std::map<std::string, int> sizes = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                            {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                            {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
  std::map<std::string, int> seen;
  std::size_t at = 8;
  // Goes on only while a full entry header of type and length remains. A shorter remainder ends
  // the loop and is caught by the comparison of at with the file size.
  while (at + 8 <= file.size()) {
    const std::string type = file.substr(at, 4);
    const std::uint32_t length = big32(file, at + 4);
    SCOPED_TRACE(type);
    // The length includes the entry's own 8-byte header. A smaller value would make length - 8
    // wrap around, and a length of 0 would never advance the loop.
    ASSERT_GE(length, 8u);
    ASSERT_LE(at + length, file.size());
    ASSERT_TRUE(sizes.count(type)) << "unexpected entry";
    EXPECT_EQ(++seen[type], 1) << "listed twice";
    expect_png_of_size(file.substr(at + 8, length - 8), sizes.at(type));
    at += length;
  }
  EXPECT_EQ(at, file.size()) << "entries fill the file exactly";
  // Unknown types and repeats have already failed above, so equal counts mean that no expected
  // type is absent.
  EXPECT_EQ(seen.size(), sizes.size());
}

}  // namespace
}  // namespace quillora::shell
