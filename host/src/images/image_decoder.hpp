#pragma once
// Decoding under limits: the sides and the size of the decoded picture are checked from the
// header, before any pixel is decoded, since headers can claim 30000 × 30000.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "images/image.hpp"
#include "images/image_format.hpp"
#include "util/result.hpp"

namespace quillora::images {

struct DecodeLimits {
  std::uint32_t max_width;
  std::uint32_t max_height;
  std::size_t max_bytes;  // of the full-size decoded picture
};
inline constexpr DecodeLimits kImageDecodeLimits{20000, 20000, std::size_t(256) << 20};

// libjpeg's own working memory, bounded apart from the picture: a progressive file (or one
// that sends its components in separate scans) keeps every DCT coefficient until its last
// scan, 2 bytes a sample, so a 4:4:4 colour picture needs twice its decoded size and a
// four-component one 8/3 of it. This covers that buffer for every picture the limits admit
// (683 MiB for a CMYK one at the 256 MiB limit) and libjpeg's row buffers.
inline constexpr std::size_t kJpegWorkingBytes = std::size_t(768) << 20;

enum class DecodeFailure {
  header,    // no readable header for the format
  limits,    // a side or the picture's size beyond the limits
  pixels,    // damaged or truncated picture data
  animated,  // an animation (WebP), not one picture
  depth,     // a sample precision the decoder does not read (12-bit JPEG)
};

// The picture turned upright by its EXIF orientation and, when fit_side is not 0, reduced by
// area averaging to fit within fit_side × fit_side (never enlarged). Pixels stay in the layout
// the format gives (grey or RGB, with alpha where the file has it, 16-bit where it stores
// 16 bits). JPEGs are decoded at the smallest DCT scale that still covers the fitted size.
Result<Image, DecodeFailure> decode_upright(std::string_view bytes, ImageFormat format,
                                            std::uint32_t fit_side,
                                            const DecodeLimits& limits = kImageDecodeLimits);

}  // namespace quillora::images
