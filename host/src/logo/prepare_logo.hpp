#pragma once
// A picked clinic logo turned into a small upright PNG or JPEG without metadata.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error/command_error.hpp"
#include "logo/staged_logo_store.hpp"

namespace quillora {

inline constexpr std::size_t kMaxLogoPickBytes = 20971520;   // 20 MiB
inline constexpr std::size_t kMaxClinicLogoBytes = 2097152;  // 2 MiB
inline constexpr std::uint32_t kLogoSide = 800;
inline constexpr std::uint8_t kLogoJpegQuality = 85;

struct PreparedLogo {
  std::string bytes;
  std::string file_name;  // "logo.jpg" or "logo.png"
  std::string_view mime;  // "image/jpeg" or "image/png"
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // What the staged-logo store keeps.
  StagedLogo staged() const { return {bytes, file_name, std::string(mime)}; }
};

// Pictures without an alpha channel become JPEG (quality 85), the others PNG in their own
// layout and depth; fitted to 800 × 800, never enlarged.
CmdResult<PreparedLogo> prepare_logo(std::string_view bytes);

// The 2 MiB bound on an encoded logo ("logo_too_large").
CmdResult<void> check_prepared_logo_size(std::size_t encoded_bytes);

CommandError invalid_logo_error();
// A picked file above kMaxLogoPickBytes ("invalid_file", with the bound in its text).
CommandError logo_pick_too_large();

}  // namespace quillora
