#pragma once
// The Orientation tag of the primary image (IFD0) from an EXIF block.
#include <optional>
#include <string_view>

#include "images/orientation.hpp"

namespace quillora::images {

// `block` is either a JPEG APP1 payload ("Exif\0\0" then TIFF) or a bare TIFF block as PNG's
// eXIf and WebP's EXIF chunks hold it. Nothing when the block, the tag or its value is unusable.
std::optional<Orientation> exif_orientation(std::string_view block);

}  // namespace quillora::images
