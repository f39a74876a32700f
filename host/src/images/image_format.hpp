#pragma once
// The picture formats the host decodes, recognised by their leading bytes (never by name).
#include <optional>
#include <string_view>

namespace quillora::images {

enum class ImageFormat { png, jpeg, webp };

// Nothing for every other format (GIF, BMP, TIFF, HEIC, AVIF, SVG, PDF…) and for too few bytes.
std::optional<ImageFormat> guess_image_format(std::string_view bytes);

}  // namespace quillora::images
