#pragma once
// What the physician reads when a picture of an accepted format cannot be prepared: it says
// what is wrong with that file (too large, animated, a 12-bit JPEG, damaged). A file whose
// header no decoder reads gets the caller's own text, which names the accepted formats.
#include "error/command_error.hpp"
#include "images/image_decoder.hpp"

namespace quillora::images {

CommandError decode_refusal(DecodeFailure failure, CommandError unreadable_header);

}  // namespace quillora::images
