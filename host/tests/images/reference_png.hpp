#pragma once
// PNG files read by Debian's libpng, a reader independent of the one the host decodes with:
// what a file holds, to check the host's decoder and encoder against.
#include <optional>
#include <string>

#include "images/image.hpp"

namespace quillora::testing {

// The file's samples with palettes expanded to RGB, grey below 8 bits scaled to 8, a tRNS
// chunk made an alpha channel and 16-bit samples in host byte order; no gamma or background
// applied. Nothing when libpng refuses the file (read to its end, every CRC checked).
std::optional<images::Image> read_png_with_libpng(const std::string& bytes);

}  // namespace quillora::testing
