/*
 * Splices the digests into the script-src directive of the fixed policy, each after a space, and
 * leaves the other directives as they are.
 */
#include "shell/assets/content_security_policy.hpp"

namespace quillora::shell {

std::string policy_with_script_digests(std::span<const std::string_view> digests) {
  constexpr std::string_view kScriptSrc = "script-src 'self'";
  std::string policy(kAppCsp);
  const auto at = policy.find(kScriptSrc);
  if (at == std::string::npos) return policy;
  std::string added;
  for (const auto digest : digests) {
    added.push_back(' ');
    added.append(digest);
  }
  policy.insert(at + kScriptSrc.size(), added);
  return policy;
}

}  // namespace quillora::shell
