/*
 * Declares one decoder per picture format behind a common signature, so decode_upright can pass
 * its arguments straight to the chosen one. The bytes are only viewed and must stay alive during
 * the call.
 */
#pragma once
#include <string_view>

#include "images/image_decoder.hpp"

namespace quillora::images {

Result<Image, DecodeFailure> decode_jpeg_upright(std::string_view bytes, std::uint32_t fit_side,
                                                 const DecodeLimits& limits);
Result<Image, DecodeFailure> decode_png_upright(std::string_view bytes, std::uint32_t fit_side,
                                                const DecodeLimits& limits);
Result<Image, DecodeFailure> decode_webp_upright(std::string_view bytes, std::uint32_t fit_side,
                                                 const DecodeLimits& limits);

}  // namespace quillora::images
