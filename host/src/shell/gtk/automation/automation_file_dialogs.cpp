#include "shell/gtk/automation/automation_file_dialogs.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillora::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr gint64 kAnswerPatienceUs = 30'000'000;
constexpr gint64 kSelectionPatienceUs = 10'000'000;
constexpr guint kTickMs = 25;
constexpr const char* kAnsweringKey = "quillora-automation-answering";

struct Fixture {
  fs::path answers;
  fs::path log;
};

// The first answer in name order, removed; nothing while there is none. An answer that is no
// JSON object comes back as a string (the reason).
std::optional<json> take_answer(const Fixture& fixture) {
  std::error_code error;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(fixture.answers, error)) {
    if (entry.path().extension() == ".json") names.push_back(entry.path());
  }
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end());
  std::ifstream in(names.front(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  fs::remove(names.front(), error);
  json answer = json::parse(text.str(), nullptr, false);
  if (!answer.is_object())
    return json("the answer " + names.front().filename().string() + " is not a JSON object");
  return answer;
}

// One whole line per write, so a reader never sees half a record. A file name that is not
// UTF-8 is written with replacement characters rather than failing the record.
void append_record(const Fixture& fixture, const json& record) {
  const std::string line = record.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  const int fd = ::open(fixture.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
    g_free(item->data);
  }
  g_slist_free(files);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The chooser's list of files: the tree view whose model has a column of files.
struct FileList {
  GtkTreeView* view = nullptr;
  int file_column = -1;
};

void find_file_list(GtkWidget* widget, gpointer raw) {
  auto* found = static_cast<FileList*>(raw);
  if (found->view) return;
  if (GTK_IS_TREE_VIEW(widget) && gtk_widget_get_mapped(widget)) {
    if (GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget))) {
      for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
        if (g_type_is_a(gtk_tree_model_get_column_type(model, column), G_TYPE_FILE)) {
          *found = {GTK_TREE_VIEW(widget), column};
          return;
        }
      }
    }
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_file_list, raw);
}

// Selects the rows of `wanted` (sorted) as a physician would with Ctrl and clicks; false
// while the folder has not listed them all yet. gtk_file_chooser_select_filename cannot do
// this: each call replaces the selection of the one before.
bool select_rows(GtkFileChooserDialog* dialog, const std::vector<std::string>& wanted) {
  FileList list;
  find_file_list(GTK_WIDGET(dialog), &list);
  if (!list.view) return false;
  GtkTreeModel* model = gtk_tree_view_get_model(list.view);
  std::vector<GtkTreeIter> rows;
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    GFile* file = nullptr;
    gtk_tree_model_get(model, &iter, list.file_column, &file, -1);
    if (!file) continue;
    gchar* path = g_file_get_path(file);
    if (path && std::binary_search(wanted.begin(), wanted.end(), std::string(path))) rows.push_back(iter);
    g_free(path);
    g_object_unref(file);
  }
  if (rows.size() != wanted.size()) return false;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(list.view);
  gtk_tree_selection_unselect_all(selection);
  for (auto& row : rows) gtk_tree_selection_select_iter(selection, &row);
  return true;
}

json describe(GtkFileChooserDialog* dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const bool saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
  json filters = json::array();
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = list; item; item = item->next) {
    const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(item->data));
    filters.push_back(name ? name : "");
  }
  g_slist_free(list);
  const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
  json record = {{"action", saving ? "save" : "open"},
                 {"title", title ? title : ""},
                 {"multiple", gtk_file_chooser_get_select_multiple(chooser) == TRUE},
                 {"filters", std::move(filters)}};
  if (saving) {
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    record["name"] = name ? name : "";
    g_free(name);
  }
  return record;
}

// One dialog being answered, ticking on the main loop until it is answered or has gone.
struct Answering {
  const Fixture* fixture;
  GtkFileChooserDialog* dialog;  // weak: null once the dialog is destroyed
  json record;
  // Waiting for an answer, then (open dialogs) for the chooser to enter the files' folder and
  // list them, then for the selection to show.
  enum class Phase { waiting, entering, selecting } phase = Phase::waiting;
  std::vector<std::string> wanted;
  gint64 deadline = 0;

  ~Answering() {
    if (dialog) g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
  }

  void finish(const char* answer, GtkResponseType response, std::vector<std::string> paths = {},
              const std::string& error = {}) {
    record["answer"] = answer;
    record["paths"] = std::move(paths);
    if (!error.empty()) record["error"] = error;
    append_record(*fixture, record);
    g_object_set_data(G_OBJECT(dialog), kAnsweringKey, nullptr);
    gtk_dialog_response(GTK_DIALOG(dialog), response);
  }

  bool fail(const std::string& why) {
    finish("failed", GTK_RESPONSE_CANCEL, {}, why);
    return false;
  }

  // Starts selecting what `answer` names; false when the dialog has been answered already.
  bool apply(const json& answer) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    const bool saving = record["action"] == "save";
    if (answer.is_string()) return fail(answer.get<std::string>());
    if (answer.contains("cancel") && !answer["cancel"].is_boolean()) {
      return fail("cancel must be true or false in " + answer.dump());
    }
    if (answer.value("cancel", false)) {
      finish("cancelled", GTK_RESPONSE_CANCEL);
      return false;
    }
    if (saving && answer.contains("folder") && answer["folder"].is_string()) {
      const fs::path folder = answer["folder"].get<std::string>();
      wanted = {(folder / record["name"].get<std::string>()).string()};
      gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    } else if (answer.contains("paths") && answer["paths"].is_array() && !answer["paths"].empty()) {
      for (const auto& path : answer["paths"]) {
        if (!path.is_string() || !fs::path(path.get<std::string>()).is_absolute()) {
          return fail("paths must be absolute: " + answer.dump());
        }
        wanted.push_back(path.get<std::string>());
      }
      const fs::path folder = fs::path(wanted.front()).parent_path();
      const bool one_folder = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& p) {
        return fs::path(p).parent_path() == folder;
      });
      if (!one_folder) return fail("the files must be in one folder");
      if (wanted.size() > 1 && (saving || !gtk_file_chooser_get_select_multiple(chooser))) {
        return fail("this dialog takes one file");
      }
      std::error_code ignored;
      for (const auto& path : wanted) {
        if (!saving && !fs::is_regular_file(path, ignored)) return fail(path + " does not exist");
      }
      if (saving) {
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        gtk_file_chooser_set_current_name(chooser, fs::path(wanted.front()).filename().c_str());
      } else {
        // Selecting files of another folder makes the chooser change folders once per file, and
        // each change drops the selection of the one before; so first the folder, then the files.
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
      }
    } else {
      return fail("no paths, folder or cancel in " + answer.dump());
    }
    std::error_code ignored;
    if (saving && fs::exists(wanted.front(), ignored)) {
      return fail(wanted.front() + " exists; the fixture does not replace files");
    }
    std::sort(wanted.begin(), wanted.end());
    phase = saving ? Phase::selecting : Phase::entering;
    deadline = g_get_monotonic_time() + kSelectionPatienceUs;
    return true;
  }

  // G_SOURCE_REMOVE once the dialog is answered or gone.
  gboolean tick() {
    if (!dialog) return G_SOURCE_REMOVE;
    const gint64 now = g_get_monotonic_time();
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (phase == Phase::waiting) {
      const auto answer = take_answer(*fixture);
      if (!answer) {
        if (now < deadline) return G_SOURCE_CONTINUE;
        finish("unanswered", GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
      }
      return apply(*answer) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    if (phase == Phase::entering) {
      gchar* current = gtk_file_chooser_get_current_folder(chooser);
      const bool entered = current && fs::path(current) == fs::path(wanted.front()).parent_path();
      g_free(current);
      if (entered && select_rows(dialog, wanted)) {
        phase = Phase::selecting;
        return G_SOURCE_CONTINUE;
      }
      if (now < deadline) return G_SOURCE_CONTINUE;
      fail("the dialog never listed " + json(wanted).dump());
      return G_SOURCE_REMOVE;
    }
    // The chooser loads folders in the background; the selection shows once it has.
    auto chosen = chosen_paths(chooser);
    if (chosen == wanted) {
      finish("accepted", GTK_RESPONSE_ACCEPT, std::move(chosen));
      return G_SOURCE_REMOVE;
    }
    if (now < deadline) return G_SOURCE_CONTINUE;
    finish("failed", GTK_RESPONSE_CANCEL, {},
           "the dialog never selected " + json(wanted).dump() + " (it shows " + json(chosen).dump() + ")");
    return G_SOURCE_REMOVE;
  }
};

// Nothing may leave a GLib callback as an exception (it would end the program): whatever an
// answer makes the JSON or file-system code throw is recorded as the dialog's failure.
gboolean on_tick(gpointer raw) {
  auto* answering = static_cast<Answering*>(raw);
  try {
    return answering->tick();
  } catch (const std::exception& error) {
    if (answering->dialog) answering->fail(std::string("the answer could not be taken: ") + error.what());
    return G_SOURCE_REMOVE;
  }
}
void forget(gpointer raw) { delete static_cast<Answering*>(raw); }

gboolean on_widget_mapped(GSignalInvocationHint*, guint count, const GValue* values, gpointer raw) {
  if (count == 0) return TRUE;
  auto* instance = g_value_get_object(&values[0]);
  if (!GTK_IS_FILE_CHOOSER_DIALOG(instance) || g_object_get_data(G_OBJECT(instance), kAnsweringKey))
    return TRUE;
  auto* dialog = GTK_FILE_CHOOSER_DIALOG(instance);
  g_object_set_data(G_OBJECT(dialog), kAnsweringKey, GINT_TO_POINTER(1));
  auto* answering = new Answering{static_cast<const Fixture*>(raw), dialog, describe(dialog)};
  answering->deadline = g_get_monotonic_time() + kAnswerPatienceUs;
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&answering->dialog));
  // Not inside the map: the chooser sets up its folder when it is mapped.
  g_timeout_add_full(G_PRIORITY_DEFAULT, kTickMs, on_tick, answering, forget);
  return TRUE;
}

}  // namespace

void answer_file_dialogs_from(const std::filesystem::path& fixture_dir) {
  auto* fixture = new Fixture{fixture_dir / "dialog-answers",
                              fixture_dir / "dialogs.jsonl"};  // lives as long as the program
  std::error_code ignored;
  fs::create_directories(fixture->answers, ignored);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_widget_mapped, fixture, nullptr);
}

}  // namespace quillora::shell
