#pragma once
// Answers to the web view's requests of our private schemes. The response carries its
// headers itself (Content-Type included): WebKit refuses scripts and style sheets under
// nosniff when the content type is only set on the response object.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::shell {

using ResponseHeaders = std::vector<std::pair<std::string, std::string>>;

// Takes the bytes over (shared, immutable).
void finish_scheme_request(WebKitURISchemeRequest* request, std::uint16_t status,
                           const ResponseHeaders& headers, std::shared_ptr<const std::string> body);

// The request's headers as name/value pairs, in order.
ResponseHeaders request_headers(WebKitURISchemeRequest* request);
std::optional<std::string> request_header(WebKitURISchemeRequest* request, const char* name);

// The request's body, at most `limit` bytes; nothing when it is longer or cannot be read.
std::optional<std::string> request_body(WebKitURISchemeRequest* request, std::size_t limit);

}  // namespace quillora::shell
