#pragma once
// WebKit listens for a remote inspector on the address either of these variables names, read
// when it starts: the HTTP one lists the page to any local process and lets it run script
// there (the patients, a charged emission, the account), the other is the socket through
// which WebDriver drives the test program. The program removes both before WebKit starts, so
// that a variable left in the desktop's environment for some other program opens no port here.
#include <array>

namespace quillora::shell {

inline constexpr std::array<const char*, 2> kRemoteInspectorVariables = {"WEBKIT_INSPECTOR_SERVER",
                                                                         "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Before any thread starts: the environment is the process's.
void remove_remote_inspector_variables();

}  // namespace quillora::shell
