// Any bytes as a worksheet PDF the physician picked: a page count of 1 to 10, or the refusal
// the physician reads, and never a crash, a hang or an inflated stream beyond its cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/worksheet_pdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pages = quillora::check_worksheet_pdf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (pages.ok()) {
    if (*pages < 1 || *pages > quillora::kMaxPdfPages) __builtin_trap();
    return 0;
  }
  const auto& error = pages.error();
  if ((error.code != "unsupported_file" && error.code != "invalid_file") || error.message.empty()) {
    __builtin_trap();
  }
  return 0;
}
