// A 50-megapixel progressive JPEG with full-resolution chroma, made at test time by
// libjpeg-turbo's cjpeg (too large to keep in the repository): its decoded picture (150 MB)
// is within the 256 MiB limit, while libjpeg keeps 300 MB of coefficients until its last scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/prepare_staged_file.hpp"
#include "files/temp_folder.hpp"
#include "images/image_decoder.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

constexpr unsigned kWidth = 8160, kHeight = 6120;

// A smooth picture, red across and green down, so that the file stays a few megabytes.
std::string progressive_444_by_cjpeg(const TempFolder& folder) {
  const std::string out = (folder.path() / "large.jpg").string();
  const std::string command = "cjpeg -progressive -sample 1x1 -quality 85 -outfile '" + out + "'";
  FILE* cjpeg = ::popen(command.c_str(), "w");
  if (!cjpeg) return {};
  std::fprintf(cjpeg, "P6\n%u %u\n255\n", kWidth, kHeight);
  std::string row(std::size_t(kWidth) * 3, '\0');
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      row[x * 3] = static_cast<char>(x * 255 / (kWidth - 1));
      row[x * 3 + 1] = static_cast<char>(y * 255 / (kHeight - 1));
      row[x * 3 + 2] = static_cast<char>(128);
    }
    std::fwrite(row.data(), 1, row.size(), cjpeg);
  }
  if (::pclose(cjpeg) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LargeJpeg, ProgressiveFullChromaWithinTheLimitsIsPrepared) {
  TempFolder folder;
  const std::string jpeg = progressive_444_by_cjpeg(folder);
  ASSERT_FALSE(jpeg.empty()) << "cjpeg (libjpeg-turbo-progs) did not write the picture";
  ASSERT_LE(jpeg.size(), kMaxStagedBytes);

  auto prepared = prepare_staged_file(jpeg, "ultrassom.jpg");
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  EXPECT_EQ(prepared->width, 2000u);
  EXPECT_EQ(prepared->height, 1500u);
  const Image stored = decode_full(prepared->bytes);
  // The gradient's middle and a corner, within quality 70's loss.
  EXPECT_NEAR(sample(stored, 1000, 750, 0), 128, 6);
  EXPECT_NEAR(sample(stored, 1000, 750, 1), 128, 6);
  EXPECT_NEAR(sample(stored, 1000, 750, 2), 128, 6);
  EXPECT_NEAR(sample(stored, 1990, 10, 0), 254, 6);
  EXPECT_NEAR(sample(stored, 1990, 10, 1), 0, 6);
}

}  // namespace
}  // namespace quillora::testing
