/*
 * A calling thread asks for an open or save dialog and blocks until the user answers. Both public
 * methods hand a DialogRequest to show_and_wait, which posts the GTK work to the main loop and
 * waits on a future; on_response, run by GTK on that loop, fulfils the matching promise with the
 * chosen paths. The wait ends only if the main loop keeps running.
 */
#include "shell/gtk/file_dialogs.hpp"

#include <cctype>
#include <future>
#include <memory>

namespace quillora::shell {
namespace {

struct DialogRun {
  std::promise<std::optional<std::vector<std::string>>> chosen;
};

// Takes back the DialogRun that show_and_wait released, so it is freed here once the promise is
// set. An accepted dialog yields a list, even an empty one; other responses leave `paths` unset.
void on_response(GtkNativeDialog* dialog, gint response, gpointer raw) {
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(raw));
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item; item = item->next) {
      paths->emplace_back(static_cast<char*>(item->data));
      // GTK hands over both the names and the list, so each name is freed after its copy and the
      // nodes after the loop.
      g_free(item->data);
    }
    g_slist_free(files);
  }
  run->chosen.set_value(std::move(paths));
  g_object_unref(dialog);
}

struct DialogRequest {
  GtkFileChooserAction action;
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
  std::string file_name;
};

std::optional<std::vector<std::string>> show_and_wait(MainLoop& queue,
                                                      const GtkFileDialogs::ParentSource& parent,
                                                      DialogRequest request) {
  // Waiting here would block the very loop that has to show the dialog, and the future would never
  // be ready.
  if (queue.on_main_thread()) return std::nullopt;
  auto run = std::make_unique<DialogRun>();
  auto chosen = run->chosen.get_future();
  // The closure may refer to the caller's `parent` because the caller stays in get() until the
  // response. `run` travels as a raw pointer, which passes its ownership to on_response.
  queue.post([&parent, request = std::move(request), run = run.release()] {
    const bool saving = request.action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), parent(), request.action, saving ? "_Salvar" : "_Abrir", "_Cancelar");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (saving) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    }
    for (const auto& filter : request.filters) gtk_file_chooser_add_filter(chooser, make_file_filter(filter));
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return chosen.get();
}

}  // namespace

std::string extension_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // The character functions need a non-negative value, hence the unsigned byte. Digits pass
    // unchanged and pattern signs are escaped: "mp3" gives "*.[mM][pP]3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(byte));
      pattern += static_cast<char>(std::toupper(byte));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

GtkFileFilter* make_file_filter(const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const auto& extension : filter.extensions) {
    gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
  }
  return gtk_filter;
}

std::optional<std::vector<std::string>> GtkFileDialogs::pick_files(const OpenDialogOptions& options) {
  return show_and_wait(queue_, parent_,
                       {GTK_FILE_CHOOSER_ACTION_OPEN, options.title, options.filters, options.multiple, {}});
}

std::optional<std::string> GtkFileDialogs::pick_save_path(const SaveDialogOptions& options) {
  auto chosen =
      show_and_wait(queue_, parent_,
                    {GTK_FILE_CHOOSER_ACTION_SAVE, options.title, options.filters, false, options.file_name});
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen->front();
}

}  // namespace quillora::shell
