/*
 * Unsets the listed environment variables and turns core dumps off in two steps, the first failure
 * ending the attempt.
 */
#include "shell/program/release_environment.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillora::shell {

void remove_unsafe_variables(bool keep_remote_inspector) {
  for (const char* name : kDebuggingVariables) unsetenv(name);
  if (keep_remote_inspector) return;
  for (const char* name : kRemoteInspectorVariables) unsetenv(name);
}

std::optional<std::string> forbid_core_dumps() {
  // Soft and hard limit are both zero, so an unprivileged process cannot raise it again.
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) return std::string("setrlimit: ") + std::strerror(errno);
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return std::string("prctl: ") + std::strerror(errno);
  return std::nullopt;
}

}  // namespace quillora::shell
