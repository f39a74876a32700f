#pragma once
// The private schemes of the web view and what serves each: the application's pages
// ("quillora"), the report PDFs ("quillora-pdf") and the command bridge ("ipc"). A back end
// registers each as secure and CORS-enabled and hands every request to `serve`.
#include <array>
#include <memory>
#include <string_view>

#include "pdf/pdf_scheme.hpp"
#include "shell/assets/asset_source.hpp"
#include "shell/backend/scheme_request.hpp"
#include "shell/bridge/ipc_requests.hpp"
#include "shell/identity/app_identity.hpp"

namespace quillora::shell {

inline constexpr std::array<std::string_view, 3> kPrivateSchemes = {kPageScheme, kPdfScheme, kIpcScheme};

class PrivateSchemes {
 public:
  PrivateSchemes(const AssetSource& pages, const PdfStore& pdfs, IpcRequests& ipc)
      : pages_(&pages), pdfs_(pdfs), ipc_(ipc) {}

  // What the page scheme serves: the embedded asset set unless the test program lays its
  // fixture over it.
  void serve_pages_from(const AssetSource& pages) { pages_ = &pages; }

  // Main thread. Every request is finished once; the ipc scheme's later, on the main loop.
  // A scheme that is none of ours is answered 404.
  void serve(std::string_view scheme, std::shared_ptr<SchemeRequest> request);

 private:
  const AssetSource* pages_;
  const PdfStore& pdfs_;
  IpcRequests& ipc_;
};

}  // namespace quillora::shell
