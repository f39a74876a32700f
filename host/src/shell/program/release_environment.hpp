#pragma once
// What the program takes from its environment, and what a crash may leave behind. A variable
// left in the desktop's environment for some other program, or a debugging switch, must not
// open the page to other processes, hand out the TLS secrets, or loosen the web process's
// confinement; and a crash must not write the process's memory (the session's tokens, the
// patients on screen) to a core file.
#include <array>
#include <optional>
#include <string>

namespace quillora::shell {

// WebKit listens for a remote inspector on the address either of these names, read when it
// starts: the HTTP one lists the page to any local process and lets it run script there (the
// patients, a charged emission, the account), the other is the socket through which WebDriver
// drives the test program, which alone keeps them.
inline constexpr std::array<const char*, 2> kRemoteInspectorVariables = {"WEBKIT_INSPECTOR_SERVER",
                                                                         "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Removed in every program:
// - SSLKEYLOGFILE, GNUTLS_KEYLOGFILE: libcurl (OpenSSL) and GnuTLS (WebKit's network process)
//   write every connection's traffic secrets to the file named, which decrypt a capture of the
//   bearer token and the patients' data;
// - GTK_DEBUG: "interactive" opens GTK's inspector over the window, which browses and edits
//   its objects, WebKit's settings among them;
// - WEBKIT_FORCE_SANDBOX, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS,
//   WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX, SNAP: each turns the web process's sandbox off
//   or loosens its system-call filter (WebKit takes SNAP, with SNAP_NAME and SNAP_REVISION, for
//   a snap's own confinement and starts the web process without one);
// - WEBKIT_ENABLE_DBUS_PROXY_LOGGING: the sandbox's bus proxies log the web process's messages,
//   the accessibility bus's among them;
// - GTK_USE_PORTAL: file dialogs through the desktop portal run in the portal's process, which
//   adds every file picked or saved to the desktop's recent files whatever this program's
//   settings say.
inline constexpr std::array<const char*, 9> kDebuggingVariables = {
    "SSLKEYLOGFILE",
    "GNUTLS_KEYLOGFILE",
    "GTK_DEBUG",
    "WEBKIT_FORCE_SANDBOX",
    "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
    "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX",
    "SNAP",
    "WEBKIT_ENABLE_DBUS_PROXY_LOGGING",
    "GTK_USE_PORTAL"};

// Before any thread starts: the environment is the process's. `keep_remote_inspector`: the test
// program's WebDriver way in stays.
void remove_unsafe_variables(bool keep_remote_inspector);

// No core file, and no other process of the user reading this one's memory: the process is not
// dumpable and its core limit is zero. WebKit's processes inherit the limit, so they write no
// core either; the kernel makes each of them dumpable again when it starts. The reason, when
// either call fails.
std::optional<std::string> forbid_core_dumps();

}  // namespace quillora::shell
