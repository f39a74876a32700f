/*
 * Reacts when the view's web process ends: on_terminated sorts WebKit's reason into a
 * WebProcessEnd and hands it to restarts_ together with this object, whose load_page_again and
 * show_page_lost are the two ways on. A reload waits in an idle source, and pending_load_ holds
 * that source's id for as long as it is due.
 */
#include "shell/gtk/web_process_watch.hpp"

#include <cstdio>

namespace quillora::shell {
namespace {

// Runs for every response, Escape included. The dialog goes first: destroying the window would
// take the dialog with it and leave its pointer dangling.
void close_with_window(GtkDialog* dialog, gint, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

WebProcessWatch::WebProcessWatch(WebKitWebView* view, GtkWindow* window, std::string start_url,
                                 PageKeep& keep)
    : view_(view), window_(window), start_url_(std::move(start_url)), restarts_(keep) {
  handler_ = g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

WebProcessWatch::~WebProcessWatch() {
  // The waiting source holds a bare pointer to this object, so it must not outlive it.
  if (pending_load_ != 0) g_source_remove(pending_load_);
  if (handler_ != 0 && GTK_IS_WIDGET(view_)) g_signal_handler_disconnect(view_, handler_);
}

void WebProcessWatch::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer raw) {
  auto* self = static_cast<WebProcessWatch*>(raw);
  // Terminated by the program itself (it never asks) is no end to take up again.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const WebProcessEnd end = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? WebProcessEnd::memory_limit
                                                                               : WebProcessEnd::crashed;
  std::fprintf(
      stderr, "Quillora desktop: o processo web %s.\n",
      end == WebProcessEnd::memory_limit ? "passou do limite de memória" : "terminou inesperadamente");
  std::fflush(stderr);
  self->restarts_.ended(end, *self);
}

// Out of the signal's emission: WebKit is still tearing the old process down as it emits.
void WebProcessWatch::load_page_again() {
  // A load already waiting serves a second request too.
  if (pending_load_ == 0) pending_load_ = g_idle_add(load_later, this);
}

gboolean WebProcessWatch::load_later(gpointer raw) {
  auto* self = static_cast<WebProcessWatch*>(raw);
  // Cleared first, so that a later end can queue another load and the destructor does not remove a
  // source that is already ending itself.
  self->pending_load_ = 0;
  webkit_web_view_load_uri(self->view_, self->start_url_.c_str());
  return G_SOURCE_REMOVE;
}

void WebProcessWatch::show_page_lost(std::string_view message) {
  std::fprintf(stderr, "Quillora desktop: a janela não pôde ser carregada de novo.\n");
  std::fflush(stderr);
  // A string_view need not end in a null byte, which the %s below relies on.
  const std::string text(message);
  GtkWidget* dialog = gtk_message_dialog_new(
      window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", "A janela do Quillora parou");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Quillora");
  g_signal_connect(dialog, "response", G_CALLBACK(close_with_window), window_);
  gtk_widget_show_all(dialog);
}

}  // namespace quillora::shell
