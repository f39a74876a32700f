#include "shell/gtk/desktop_browser.hpp"

#include <cstdio>

namespace quillora::shell {

void DesktopBrowser::open(const std::string& uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent_(), uri.c_str(), GDK_CURRENT_TIME, &error)) {
    // Nothing the page could do about it; the address is public, no secret.
    std::fprintf(stderr, "Quillora desktop: o navegador não abriu %s: %s\n", uri.c_str(),
                 error ? error->message : "erro desconhecido");
    if (error) g_error_free(error);
  }
}

}  // namespace quillora::shell
