#pragma once
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) and data URLs of it.
#include <string>
#include <string_view>

namespace quillora::images {

std::string base64_encode(std::string_view bytes);
// "data:" + mime + ";base64," + the Base64 of bytes.
std::string data_url(std::string_view mime, std::string_view bytes);

}  // namespace quillora::images
