#pragma once
// PNG in the picture's own layout and bit depth, adaptive row filters, no ancillary chunks.
#include <optional>
#include <string>

#include "images/image.hpp"

namespace quillora::images {

std::optional<std::string> encode_png(const Image& image);

}  // namespace quillora::images
