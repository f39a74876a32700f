#pragma once
// What the program is and how its one window looks: fixed when the program is built.
#include <cstdint>
#include <string_view>

#include "pdf/pdf_scheme.hpp"

namespace quillora::shell {

inline constexpr std::string_view kProductName = "Quillora";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "com.quillora.desktop";
inline constexpr std::string_view kDescription = "Cliente desktop multiplataforma do Quillora";
inline constexpr std::string_view kAuthors = "Quillora";
inline constexpr std::string_view kPackageName = "quillora-desktop";

// The front end's development server (Vite), loaded only by development builds.
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:1420/";
inline constexpr std::string_view kDevServerOrigin = "http://127.0.0.1:1420";

// The application's pages come from the private scheme "quillora" under this origin.
inline constexpr std::string_view kPageScheme = "quillora";
inline constexpr std::string_view kPageOrigin = "quillora://localhost";
inline constexpr std::string_view kPageOriginHttpForm = "http://quillora.localhost";
inline constexpr std::string_view kStartUrl = "quillora://localhost/";
// The command bridge's transport: POST ipc://localhost/<command>.
inline constexpr std::string_view kIpcScheme = "ipc";

static_assert(kAllowedPdfOrigins[1] == kPageOrigin && kAllowedPdfOrigins[2] == kPageOriginHttpForm &&
                  kAllowedPdfOrigins[3] == kDevServerOrigin,
              "the PDF scheme must admit exactly the origins the pages are served under");

struct LogicalSize {
  std::uint32_t width;
  std::uint32_t height;
};

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  LogicalSize inner_size;
  LogicalSize min_inner_size;
  bool centred;
};

inline constexpr WindowConfig kMainWindow{"main", kProductName, {1280, 800}, {1024, 640}, true};

}  // namespace quillora::shell
