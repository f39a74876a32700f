#include "logo/upload_logo.hpp"

#include "http/multipart.hpp"

namespace quillora {

CmdResult<http::Response> upload_logo(const ApiClient& api, const StagedLogo& logo,
                                      std::string_view access_token) {
  if (!http::is_valid_media_type(logo.mime)) {
    return CommandError("invalid_file", "A logomarca preparada é inválida.");
  }
  auto url = api.endpoint("me/clinic/logo");
  if (!url) return std::move(url).error();
  // The file name is percent-escaped in the part header (quotes, CR, LF) by the form builder.
  http::Form form = http::build_form({{"logo", logo.bytes, logo.file_name, logo.mime}});
  http::Request request;
  request.method = http::Method::Post;
  request.url = std::move(url).value();
  request.headers.push_back({"Authorization", "Bearer " + std::string(access_token)});
  request.headers.push_back({"Content-Type", std::move(form.content_type)});
  request.body = std::move(form.body);
  return api.perform(std::move(request));
}

}  // namespace quillora
