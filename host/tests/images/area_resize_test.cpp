// Fitting and the area-averaging reduction.
#include <gtest/gtest.h>

#include "images/area_resize.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

using images::Size;

// The longer side is brought down to the limit and the other scaled with it, rounded to the
// nearest pixel and kept at 1 or more: 3000 × 10 at 2000 gives 10 · 2000 / 3000 = 6.67, so 7. A
// picture already within the limit keeps its size, so 1 × 1 at 720 is not enlarged.
TEST(FittedSize, ExamplesFromTheRules) {
  struct Case {
    Size from;
    std::uint32_t side;
    Size to;
  };
  const Case cases[] =
      {
          {{4032, 3024}, 2000, {2000, 1500}}, {{2000, 1500}, 720, {720, 540}},
          {{1080, 1920}, 720, {405, 720}},    {{3000, 10}, 2000, {2000, 7}},
          {{10000, 1}, 2000, {2000, 1}},      {{801, 600}, 800, {800, 599}},
          {{2000, 2000}, 2000, {2000, 2000}}, {{1, 1}, 720, {1, 1}},
          {{1600, 1200}, 800, {800, 600}},    {{1000, 600}, 800, {800, 480}},
          {{20000, 3}, 2000, {2000, 1}},  // 0.3 rounds to 0 and is raised to 1
          {{3, 2000}, 2000, {3, 2000}},
      };
  for (const auto& c : cases) {
    EXPECT_EQ(images::fitted_size(c.from, c.side), c.to)
        << c.from.width << "x" << c.from.height << " at " << c.side;
  }
}

// Reads row 0 only, so it suits the one-row results below.
std::vector<unsigned> row_values(const Image& image, unsigned channel = 0) {
  std::vector<unsigned> out;
  for (std::uint32_t x = 0; x < image.width(); ++x) out.push_back(sample(image, x, 0, channel));
  return out;
}

// Drives the reducer directly instead of through fit_within, so a test can choose a target that
// does not keep the proportions, such as 6 × 1 to 4 × 1. Rows go in from top to bottom, and the
// picture is taken from the sink only after the last one.
Image reduce(const Image& source, Size to) {
  images::ImageSink sink(to, source.layout());
  images::AreaReducer reducer({source.width(), source.height()}, to, source.layout(), sink);
  for (std::uint32_t y = 0; y < source.height(); ++y) reducer.put_row(source.row(y));
  return sink.take();
}

TEST(AreaReducer, AveragesWholeAndPartialPixels) {
  const std::vector<unsigned> source = {0, 100, 200, 250, 90, 180};
  const Image line = make_image(6, 1, PixelLayout::grey8, [&](auto x, auto, unsigned) { return source[x]; });
  // 6 → 3 takes whole pairs: (0 + 100)/2, (200 + 250)/2, (90 + 180)/2.
  EXPECT_EQ(row_values(reduce(line, {3, 1})), (std::vector<unsigned>{50, 225, 135}));
  // 6 → 4: each output pixel covers 1.5 source pixels.
  // (0 + 50)/1.5 = 33.3; (50 + 200)/1.5 = 166.7; (250 + 45)/1.5 = 196.7; (45 + 180)/1.5 = 150
  EXPECT_EQ(row_values(reduce(line, {4, 1})), (std::vector<unsigned>{33, 167, 197, 150}));
  // 6 → 1: the mean.
  EXPECT_EQ(row_values(reduce(line, {1, 1})), (std::vector<unsigned>{137}));
}

TEST(AreaReducer, AveragesRowsAsWellAsColumns) {
  // A 2 × 3 column pattern reduced to 1 × 2: rows 0..1.5 and 1.5..3.
  const std::vector<unsigned> column = {30, 60, 240};
  // Both columns hold the same values, so averaging across changes nothing and only the row
  // weights show. The middle row, 60, gives half its weight to each output row.
  const Image tall = make_image(2, 3, PixelLayout::grey8, [&](auto, auto y, unsigned) { return column[y]; });
  const Image out = reduce(tall, {1, 2});
  EXPECT_EQ(sample(out, 0, 0, 0), 40u);   // (30 + 30)/1.5
  EXPECT_EQ(sample(out, 0, 1, 0), 180u);  // (30 + 240)/1.5
}

TEST(AreaReducer, KeepsLayoutAndFlatColourInEveryLayout) {
  const struct {
    PixelLayout layout;
    std::initializer_list<unsigned> colour;
  } cases[] = {
      {PixelLayout::grey8, {77}},
      {PixelLayout::grey_alpha8, {77, 128}},
      {PixelLayout::rgb8, {1, 128, 255}},
      {PixelLayout::rgba8, {1, 128, 255, 0}},
      {PixelLayout::grey16, {40000}},
      {PixelLayout::rgb16, {0, 32768, 65535}},
      {PixelLayout::rgba16, {65535, 1, 300, 12345}},
  };
  for (const auto& c : cases) {
    // 97 × 61 fitted to 20 gives 61 · 20 / 97 = 12.6, so 13 rows. Neither side divides evenly, so
    // partial weights must still add up to exactly one pixel or a flat colour would drift.
    const Image source = solid_image(97, 61, c.layout, c.colour);
    const Image out = images::fit_within(solid_image(97, 61, c.layout, c.colour), 20);
    ASSERT_EQ(out.layout(), c.layout);
    ASSERT_EQ(out.width(), 20u);
    ASSERT_EQ(out.height(), 13u);
    for (std::uint32_t y = 0; y < out.height(); ++y) {
      for (std::uint32_t x = 0; x < out.width(); ++x) {
        for (unsigned ch = 0; ch < images::channel_count(c.layout); ++ch) {
          ASSERT_EQ(sample(out, x, y, ch), sample(source, 0, 0, ch));
        }
      }
    }
  }
}

TEST(AreaReducer, PreservesTheMeanOfANonUniformPicture) {
  const Image source = make_image(1000, 700, PixelLayout::grey8,
                                  [](auto x, auto y, unsigned) { return (x * 31 + y * 17) % 256; });
  double before = 0, after = 0;
  for (std::uint32_t y = 0; y < 700; ++y)
    for (std::uint32_t x = 0; x < 1000; ++x) before += sample(source, x, y, 0);
  const Image out = reduce(source, {333, 233});
  for (std::uint32_t y = 0; y < out.height(); ++y)
    for (std::uint32_t x = 0; x < out.width(); ++x) after += sample(out, x, y, 0);
  // Each output pixel covers an equal area, so exact averages would keep the mean; rounding to
  // whole levels can shift it by at most 0.5.
  EXPECT_NEAR(before / (1000.0 * 700.0), after / (333.0 * 233.0), 0.6);
}

TEST(FitWithin, APictureThatFitsComesBackUntouched) {
  Image source = solid_image(2000, 3, PixelLayout::rgb8, {1, 2, 3});
  // Taken before the move, as source must not be read afterwards.
  const std::uint8_t* pixels = source.data();
  const Image out = images::fit_within(std::move(source), 2000);
  EXPECT_EQ(out.data(), pixels);  // moved, not copied
}

}  // namespace
}  // namespace quillora::testing
