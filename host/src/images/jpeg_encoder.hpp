#pragma once
// The one JPEG writer: baseline, Y/Cb/Cr without chroma subsampling, the standard's example
// quantisation tables scaled by quality and its example Huffman tables, a JFIF header with
// square pixels and no other metadata.
#include <cstdint>
#include <string>

#include "error/command_error.hpp"
#include "images/image.hpp"

namespace quillora::images {

// Grey becomes R = G = B, 16-bit samples (v + 128) / 257, alpha is dropped unblended.
// Failure: "image_processing_failed".
CmdResult<std::string> encode_jpeg(const Image& image, std::uint8_t quality);

CommandError image_processing_failed();

}  // namespace quillora::images
