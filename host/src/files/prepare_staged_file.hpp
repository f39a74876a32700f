#pragma once
// One picked exam file, read whole, turned into what is staged and shown: a PDF checked and
// kept byte for byte, a picture turned upright, fitted to 2000 × 2000 and re-encoded as a
// JPEG with a 720 × 720 preview.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/command_error.hpp"

namespace quillora {

inline constexpr std::size_t kMaxStagedBytes = 12582912;  // 12 MiB
inline constexpr std::uint32_t kStagedImageSide = 2000;
inline constexpr std::uint8_t kStagedJpegQuality = 70;
inline constexpr std::uint32_t kPreviewSide = 720;
inline constexpr std::uint8_t kPreviewJpegQuality = 60;

struct PreparedFile {
  std::string bytes;
  std::string file_name;
  std::string_view mime;  // "image/jpeg" or "application/pdf"
  std::string_view kind;  // "image" or "pdf"
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::uint64_t> page_count;
  std::optional<std::string> preview_data_url;
};

CmdResult<PreparedFile> prepare_staged_file(std::string_view bytes, std::string picked_name);

namespace file_errors {
CommandError selection_limits();  // "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB."
CommandError unsupported_image();
}  // namespace file_errors

}  // namespace quillora
