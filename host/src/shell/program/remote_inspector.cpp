/*
 * Unsets both inspector variables in this process's environment; an absent one is no error.
 */
#include "shell/program/remote_inspector.hpp"

#include <cstdlib>

namespace quillora::shell {

void remove_remote_inspector_variables() {
  for (const char* name : kRemoteInspectorVariables) unsetenv(name);
}

}  // namespace quillora::shell
