/*
 * Routes a web view request by its scheme: pages and reports are finished before serve returns,
 * while a command request passes with its ownership to the bridge.
 */
#include "shell/schemes/private_schemes.hpp"

#include "shell/assets/asset_server.hpp"

namespace quillora::shell {

void PrivateSchemes::serve(std::string_view scheme, std::shared_ptr<SchemeRequest> request) {
  if (scheme == kPageScheme) {
    const std::string path = request->path();
    // An empty path is looked up as the root, "/".
    AssetResponse response = serve_app_path(*pages_, path.empty() ? "/" : path);
    return request->finish({response.status, std::move(response.headers),
                            std::make_shared<const std::string>(std::move(response.body))});
  }
  if (scheme == kPdfScheme) {
    const std::string method = request->method();
    const PdfSchemeRequest pdf_request{method.empty() ? "GET" : method, request->uri(), request->headers()};
    // Only the main window's page may read a report.
    const std::string_view label = request->from_main_view() ? "main" : "";
    PdfSchemeResponse response = pdf_scheme_handler({label, pdfs_}, pdf_request);
    // The body is moved, so a large report is not copied here.
    return request->finish({response.status, std::move(response.headers), std::move(response.body)});
  }
  if (scheme == kIpcScheme) return ipc_.handle(std::move(request));
  request->finish({404, {{"Content-Type", "text/plain; charset=utf-8"}}, nullptr});
}

}  // namespace quillora::shell
