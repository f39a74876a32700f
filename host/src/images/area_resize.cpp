/*
 * Shrinks pictures by averaging areas, one source row at a time. The constructor of Impl works out
 * the horizontal weights once; each put_row then reduces a row across, adds its vertical share to
 * the output row being built, and hands that row to the sink once it is fully covered. Rows must
 * therefore come from top to bottom, and the sink must outlive the reducer, which holds a
 * reference to it. fit_within runs this over a picture already in memory, with ImageSink
 * collecting the result.
 */
#include "images/area_resize.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillora::images {

// The tighter side sets the ratio: 4000 × 3000 into 1000 gives min(0.25, 0.333) = 0.25, so 1000 ×
// 750. The floor of 1 matters for thin pictures: 5000 × 2 into 100 would otherwise round its
// height of 0.04 to 0.
Size fitted_size(Size size, std::uint32_t side) {
  if (size.width <= side && size.height <= side) return size;
  const double ratio = std::min(double(side) / double(size.width), double(side) / double(size.height));
  const auto scale = [&](std::uint32_t v) {
    const double scaled = std::round(double(v) * ratio);  // halves away from zero
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(scaled));
  };
  return {scale(size.width), scale(size.height)};
}

// Coverage is computed in integer units: along an axis reduced from n to m pixels, source
// pixel i spans [i*m, (i+1)*m) and output pixel j spans [j*n, (j+1)*n), so no boundary is
// ever misjudged by rounding.
struct AreaReducer::Impl {
  Size from, to;
  unsigned channels;
  bool wide;  // 16-bit samples
  RowSink& out;

  // Horizontal taps: output column j takes source pixels first[j] .. first[j]+count[j]-1.
  std::vector<std::uint32_t> first, count;
  std::vector<float> weights;      // flattened, count[j] per column, summing to 1
  std::vector<float> horizontal;   // one source row reduced horizontally
  std::vector<float> accumulator;  // the output row being built
  std::unique_ptr<std::uint8_t[]> out_row;
  std::uint32_t in_y = 0, out_y = 0;

  Impl(Size f, Size t, PixelLayout layout, RowSink& sink)
      : from(f), to(t), channels(channel_count(layout)), wide(sample_bytes(layout) == 2), out(sink) {
    first.resize(to.width);
    count.resize(to.width);
    const std::uint64_t n = from.width, m = to.width;
    for (std::uint32_t j = 0; j < to.width; ++j) {
      // Reducing 5 pixels to 2, column 0 spans [0, 5) and takes pixels 0 to 2 with weights 0.4,
      // 0.4 and 0.2; column 1 spans [5, 10) and takes pixels 2 to 4 with 0.2, 0.4 and 0.4. Pixel 2
      // is shared by both.
      const std::uint64_t a = j * n, b = (j + 1) * n;
      const auto i0 = static_cast<std::uint32_t>(a / m);
      const auto i1 = static_cast<std::uint32_t>((b + m - 1) / m);  // exclusive
      first[j] = i0;
      count[j] = i1 - i0;
      for (std::uint32_t i = i0; i < i1; ++i) {
        const std::uint64_t lo = std::max<std::uint64_t>(a, std::uint64_t(i) * m);
        const std::uint64_t hi = std::min<std::uint64_t>(b, std::uint64_t(i + 1) * m);
        weights.push_back(float(double(hi - lo) / double(n)));
      }
    }
    horizontal.assign(std::size_t(to.width) * channels, 0.0f);
    accumulator.assign(std::size_t(to.width) * channels, 0.0f);
    out_row.reset(new std::uint8_t[std::size_t(to.width) * channels * (wide ? 2 : 1)]);
  }

  template <class Sample, unsigned C>
  void reduce_row(const Sample* src) {
    // One pointer runs through the flattened weights across all columns, so they must be visited
    // in the order the constructor pushed them.
    const float* w = weights.data();
    float* h = horizontal.data();
    for (std::uint32_t j = 0; j < to.width; ++j, h += C) {
      float sum[C] = {};
      const Sample* s = src + std::size_t(first[j]) * C;
      for (std::uint32_t k = 0; k < count[j]; ++k, s += C, ++w) {
        for (unsigned c = 0; c < C; ++c) sum[c] += *w * float(s[c]);
      }
      for (unsigned c = 0; c < C; ++c) h[c] = sum[c];
    }
  }

  template <class Sample>
  void emit() {
    auto* dst = reinterpret_cast<Sample*>(out_row.get());
    constexpr float top = float(sizeof(Sample) == 1 ? 255 : 65535);
    const std::size_t n = accumulator.size();
    for (std::size_t i = 0; i < n; ++i) {
      // The cast truncates, so adding a half rounds to nearest: 99.6 becomes 100.1, then 100. The
      // clamp keeps that half, or float error, from carrying a full-scale sample past what the
      // type holds.
      const float v = std::clamp(accumulator[i] + 0.5f, 0.0f, top);
      dst[i] = static_cast<Sample>(v);
    }
    // The sink sees a buffer that the next output row overwrites, so it must use or copy the row
    // before returning.
    out.put_row(out_row.get());
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    ++out_y;
  }

  template <class Sample>
  void put(const std::uint8_t* row) {
    if (in_y >= from.height) return;
    const auto* src = reinterpret_cast<const Sample*>(row);
    switch (channels) {
      case 1: reduce_row<Sample, 1>(src); break;
      case 2: reduce_row<Sample, 2>(src); break;
      case 3: reduce_row<Sample, 3>(src); break;
      default: reduce_row<Sample, 4>(src); break;
    }
    // Vertical: this source row spans [in_y*m, (in_y+1)*m) and touches at most two output rows.
    const std::uint64_t n = from.height, m = to.height;
    const std::uint64_t lo = std::uint64_t(in_y) * m, hi = lo + m;
    ++in_y;
    const std::size_t size = accumulator.size();
    // With 5 rows reduced to 2, source row 2 spans [4, 6): it adds weight 0.2 to output row 0,
    // which ends at 5 and is emitted, then 0.2 to row 1, which waits for more.
    while (out_y < to.height) {
      const std::uint64_t a = std::uint64_t(out_y) * n, b = a + n;
      const std::uint64_t overlap = std::min(hi, b) - std::max(lo, a);
      const float weight = float(double(overlap) / double(n));
      float* acc = accumulator.data();
      const float* h = horizontal.data();
      for (std::size_t i = 0; i < size; ++i) acc[i] += weight * h[i];
      if (b > hi) break;  // the output row needs more source rows
      emit<Sample>();
      if (b == hi) break;
    }
  }
};

AreaReducer::AreaReducer(Size from, Size to, PixelLayout layout, RowSink& out)
    : impl_(std::make_unique<Impl>(from, to, layout, out)) {}
AreaReducer::~AreaReducer() = default;

void AreaReducer::put_row(const std::uint8_t* row) {
  if (impl_->wide) {
    impl_->put<std::uint16_t>(row);
  } else {
    impl_->put<std::uint8_t>(row);
  }
}

void ImageSink::put_row(const std::uint8_t* row) {
  // Surplus rows are dropped. The copy takes a whole stride, so the incoming row must have the
  // picture's own width and layout.
  if (next_ >= image_.height()) return;
  std::memcpy(image_.row(next_++), row, image_.stride());
}

Image fit_within(Image image, std::uint32_t side) {
  const Size from{image.width(), image.height()};
  const Size to = fitted_size(from, side);
  if (to == from) return image;
  ImageSink sink(to, image.layout());
  AreaReducer reducer(from, to, image.layout(), sink);
  // Source and output spans end at the same point, so the last source row also completes the last
  // output row before the sink is emptied.
  for (std::uint32_t y = 0; y < image.height(); ++y) reducer.put_row(image.row(y));
  return sink.take();
}

}  // namespace quillora::images
