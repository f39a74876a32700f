#pragma once
// Reduction by area averaging: each output pixel is the mean of the source area it covers,
// partial source pixels weighted by the share they cover. Rows stream through, so a decoder
// can reduce while it decodes and no full-size picture is ever held.
#include <cstdint>
#include <memory>
#include <vector>

#include "images/image.hpp"
#include "images/row_sink.hpp"

namespace quillora::images {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The size that fits within side × side keeping the ratio: each side × min(side/w, side/h)
// rounded half away from zero and at least 1. A picture that already fits keeps its size.
Size fitted_size(Size size, std::uint32_t side);

class AreaReducer final : public RowSink {
 public:
  // `to` must not be larger than `from` on either side; rows of `from.width` pixels go in,
  // rows of `to.width` pixels come out into `out`.
  AreaReducer(Size from, Size to, PixelLayout layout, RowSink& out);
  ~AreaReducer() override;

  void put_row(const std::uint8_t* row) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The picture reduced to fit within side × side, or moved back unchanged when it fits.
Image fit_within(Image image, std::uint32_t side);

// Collects rows into a picture.
class ImageSink final : public RowSink {
 public:
  ImageSink(Size size, PixelLayout layout) : image_(size.width, size.height, layout) {}
  void put_row(const std::uint8_t* row) override;
  Image take() { return std::move(image_); }

 private:
  Image image_;
  std::uint32_t next_ = 0;
};

}  // namespace quillora::images
