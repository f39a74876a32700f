// Any bytes as a picked exam file: an answer and never a crash, a hang or a broken promise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/prepare_staged_file.hpp"

// Prepares the input under a fixed PNG name and traps when a refusal lacks its code or message, or
// an accepted file breaks the rules of its kind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto prepared = quillora::prepare_staged_file(bytes, "exame.png");
  if (!prepared.ok()) {
    if (prepared.error().code.empty() || prepared.error().message.empty()) __builtin_trap();
    return 0;
  }
  const auto& file = *prepared;
  if (file.kind == "pdf") {
    // A PDF keeps its bytes unchanged and carries no image width or preview.
    if (file.bytes != bytes || !file.page_count || *file.page_count < 1 || *file.page_count > 10 ||
        file.width || file.preview_data_url) {
      __builtin_trap();
    }
  } else {
    // Whatever is not a PDF must come out as JPEG, so "exame.png" becomes "exame.jpg".
    if (!file.width || !file.height || *file.width < 1 || *file.width > 2000 || *file.height < 1 ||
        *file.height > 2000 || !file.preview_data_url || file.bytes.size() < 4 ||
        file.bytes.compare(0, 3, "\xFF\xD8\xFF") != 0 || file.file_name != "exame.jpg") {
      __builtin_trap();
    }
  }
  return 0;
}
