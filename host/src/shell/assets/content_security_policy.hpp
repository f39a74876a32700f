#pragma once
#include <span>
#include <string>
#include <string_view>

namespace quillora::shell {

// The policy of every page, exactly; the served header adds the script digests.
inline constexpr std::string_view kAppCsp =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: "
    "blob:; font-src 'self'; connect-src 'self' ipc: http://ipc.localhost quillora-pdf: "
    "http://quillora-pdf.localhost; worker-src 'self' blob:; object-src 'none'; frame-src 'none'; "
    "base-uri 'none'; form-action 'self'";

// kAppCsp with the digests added to script-src after 'self'.
std::string policy_with_script_digests(std::span<const std::string_view> digests);

}  // namespace quillora::shell
