#pragma once
// The upload of a staged clinic logo: one multipart POST to "me/clinic/logo". The caller does
// the refresh-and-resend after a 401, so every reply comes back whatever its status.
#include <string_view>

#include "api/api_client.hpp"
#include "error/command_error.hpp"
#include "http/http_client.hpp"
#include "logo/staged_logo_store.hpp"

namespace quillora {

CmdResult<http::Response> upload_logo(const ApiClient& api, const StagedLogo& logo,
                                      std::string_view access_token);

}  // namespace quillora
