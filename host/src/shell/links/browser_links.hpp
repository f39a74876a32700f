#pragma once
// Links that leave the application: the page asks for a new window (a link with
// target="_blank", such as the consent's privacy policy), and the shell hands the address to
// the desktop's browser instead, if it is one a browser should get.
#include <string_view>

namespace quillora::shell {

// An https address with a host and without user information, in the web view's normalised
// form (printable ASCII). Anything else (file:, plain http:, mailto:, javascript:, the
// application's own schemes) is opened nowhere.
bool opens_in_browser(std::string_view uri);

}  // namespace quillora::shell
