#include "images/image.hpp"

namespace quillora::images {

Image::Image(std::uint32_t width, std::uint32_t height, PixelLayout layout)
    : width_(width), height_(height), layout_(layout) {
  // Not value-initialised: zeroing a picture that is overwritten at once costs as much as
  // filling it.
  pixels_.reset(new std::uint8_t[std::size_t(width) * height * pixel_bytes(layout)]);
}

}  // namespace quillora::images
