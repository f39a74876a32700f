/*
 * Sends the bytes to the decoder for their format, passing its picture or failure back unchanged.
 */
#include "images/image_decoder.hpp"

#include "images/format_decoders.hpp"

namespace quillora::images {

Result<Image, DecodeFailure> decode_upright(std::string_view bytes, ImageFormat format,
                                            std::uint32_t fit_side, const DecodeLimits& limits) {
  switch (format) {
    case ImageFormat::jpeg: return decode_jpeg_upright(bytes, fit_side, limits);
    case ImageFormat::png: return decode_png_upright(bytes, fit_side, limits);
    case ImageFormat::webp: return decode_webp_upright(bytes, fit_side, limits);
  }
  // Only a value outside the enumeration gets here; it is reported as an unreadable header.
  return DecodeFailure::header;
}

}  // namespace quillora::images
