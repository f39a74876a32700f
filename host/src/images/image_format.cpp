/*
 * Recognises a picture's format from its signature bytes alone.
 */
#include "images/image_format.hpp"

namespace quillora::images {

std::optional<ImageFormat> guess_image_format(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return ImageFormat::png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  // Bytes 4 to 7 hold the RIFF size, which varies by file, so they are skipped.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return ImageFormat::webp;
  }
  return std::nullopt;
}

}  // namespace quillora::images
