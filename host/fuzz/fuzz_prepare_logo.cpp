// Any bytes as a picked clinic logo.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logo/prepare_logo.hpp"

// Runs prepare_logo on the input and traps when an accepted logo is empty, exceeds
// kMaxClinicLogoBytes or has a side outside 1 to 800.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto logo = quillora::prepare_logo(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!logo.ok()) return 0;
  const bool png = logo->mime == "image/png";
  // The name must agree with the MIME type, and neither PNG nor JPEG traps.
  if (logo->bytes.empty() || logo->bytes.size() > quillora::kMaxClinicLogoBytes || logo->width < 1 ||
      logo->width > 800 || logo->height < 1 || logo->height > 800 ||
      logo->file_name != (png ? "logo.png" : "logo.jpg") || (!png && logo->mime != "image/jpeg")) {
    __builtin_trap();
  }
  return 0;
}
