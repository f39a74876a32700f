// The yardstick of the start-up benchmark: a bare WebKitGTK window of the same size showing
// the same front end (read from ui/dist, no compression, no policy, no bridge), its web process
// sandboxed as the program's is, which writes the monotonic time of the page's DOMContentLoaded
// to a file.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Shows a front end read from a directory in one WebKitGTK view and records when its first page is
// ready. main fills the two path globals before the load starts, since serve and on_ready read
// them from callbacks. Each request for the custom scheme goes to serve, and an injected script
// posts the message that triggers on_ready. The main loop then runs on until the window is
// destroyed or SIGTERM arrives.
std::string g_root;
std::string g_ready_file;

const char* type_of(const std::string& path) {
  const auto ends = [&](const char* suffix) {
    const std::string s(suffix);
    // The size test must come first: for "/a" and ".html", 2 - 5 would wrap around and compare
    // would throw.
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".json")) return "application/json";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::ifstream in(g_root + path, std::ios::binary);
  // A path with no file, such as a client-side route, gets index.html; path changes too, so that
  // the type sent below is text/html.
  if (!in) path = "/index.html", in.open(g_root + path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  // g_bytes_new copies the data, which is needed because str() returns temporaries.
  GBytes* bytes = g_bytes_new(body.str().data(), body.str().size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type_of(path));
  webkit_uri_scheme_response_set_content_type(response, type_of(path));
  // The response takes ownership of the headers, so they are not released below with the other
  // objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_ready(WebKitUserContentManager*, gpointer, gpointer) {
  static bool written = false;
  // The script runs again on every page load, but only the first message may set the time.
  if (written) return;
  written = true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The time is a single nanosecond count: 12 s and 5 ns give 12000000005. The temporary stream
  // closes at the end of this statement, so the rename publishes a fully written file and a
  // waiting reader never sees half a number.
  std::ofstream(g_ready_file + ".tmp") << (std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
  std::rename((g_ready_file + ".tmp").c_str(), g_ready_file.c_str());
}

gboolean quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // Checked after gtk_init, which removes the options it recognises from argv.
  if (argc < 3) return 2;
  g_root = argv[1];
  g_ready_file = argv[2];
  WebKitWebContext* context = webkit_web_context_get_default();
  // The web process in the same sandbox as the program's, which is the engine's to start (its
  // bubblewrap and bus proxy), not the program's: the yardstick measures what the program adds.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // This name must match the signal detail below and the messageHandlers property used in the
  // script.
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), nullptr);
  // Injected at document start so that the listener exists before DOMContentLoaded fires, and in
  // the top frame only, so that no iframe can report first.
  WebKitUserScript* script = webkit_user_script_new(
      "document.addEventListener('DOMContentLoaded', () => "
      "window.webkit.messageHandlers.ready.postMessage(1));",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  // The context and content manager can be set only at construction, hence g_object_new with its
  // terminating nullptr.
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // GLib runs quit from the main loop, not inside the signal handler, so it may call GTK.
  g_unix_signal_add(SIGTERM, quit, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
