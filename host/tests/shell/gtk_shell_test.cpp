// The shell's GTK pieces under Xvfb: the native file dialogs as the commands use them (from a
// task thread, answered on the main loop) and the queue that keeps host-to-page work in order.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "shell/gtk/file_dialogs.hpp"
#include "shell/gtk/main_loop_queue.hpp"

namespace quillora::shell {
namespace {

namespace fs = std::filesystem;

class GtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can use GTK without
    // checking again.
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
    }
  }

  // Runs the main loop until `done` holds; false when a minute passes first.
  template <class Condition>
  static bool spin_until(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The iteration does not block, so the deadline is still checked when no event comes. The
      // short sleep is taken only when nothing was dispatched, to avoid a busy loop.
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Finds a visible file dialog by its exact title, or returns null while there is none, so it can
  // be polled. Each test dialog therefore needs a title of its own.
  static GtkFileChooserDialog* open_dialog(const char* title) {
    GtkFileChooserDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)) &&
          g_strcmp0(gtk_window_get_title(GTK_WINDOW(item->data)), title) == 0) {
        found = GTK_FILE_CHOOSER_DIALOG(item->data);
      }
    }
    // Frees the list only; the windows in it belong to GTK.
    g_list_free(windows);
    return found;
  }
};

TEST_F(GtkTest, FileFiltersMatchExtensionsWhateverTheirCase) {
  GtkFileFilter* filter = make_file_filter({"Imagens e PDF", {"jpg", "jpeg", "png", "webp", "pdf"}});
  // A new filter has a floating reference. Sinking it makes this test the owner, and the unref
  // below then releases it.
  g_object_ref_sink(filter);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Imagens e PDF");
  struct Case {
    const char* name;
    bool shown;
  };
  for (const auto& c : {Case{"SCAN.JPG", true}, Case{"scan.jpg", true}, Case{"Laudo.Pdf", true},
                        Case{"photo.JpEg", true}, Case{"x.webp", true}, Case{"x.png.txt", false},
                        Case{"jpg", false}, Case{"x.heic", false}, Case{"x.jpgx", false}}) {
    SCOPED_TRACE(c.name);
    GtkFileFilterInfo info{};
    // Tells GTK which fields of the info are filled in. The display name is enough, because the
    // filter matches on name patterns.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) == TRUE, c.shown);
  }
  g_object_unref(filter);
  // Each letter becomes a class of both its cases, while dots inside the extension stay as they
  // are.
  EXPECT_EQ(extension_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
}

TEST_F(GtkTest, DialogsAnswerTheWaitingTaskThreadFromTheMainLoop) {
  MainLoopQueue queue;
  GtkFileDialogs dialogs(queue, [] { return static_cast<GtkWindow*>(nullptr); });
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::path(::testing::TempDir()) / ("quillora-dialogs-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path picked = folder / "SCAN.JPG";
  std::ofstream(picked) << "jpeg";

  // Open: the physician picks one file.
  auto opened = std::async(std::launch::async, [&] {
    return dialogs.pick_files(
        {"Selecionar imagens ou arquivos PDF do exame", {{"Imagens e PDF", {"jpg", "pdf"}}}, true});
  });
  GtkFileChooserDialog* dialog = nullptr;
  ASSERT_TRUE(
      spin_until([&] { return (dialog = open_dialog("Selecionar imagens ou arquivos PDF do exame")); }));
  EXPECT_TRUE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)));
  gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), picked.c_str());
  // The chooser takes up the selection while the main loop runs. Accepting before it reports the
  // file could return an empty choice.
  ASSERT_TRUE(spin_until([&] {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    const bool selected = chosen && picked == chosen;
    g_free(chosen);
    return selected;
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Polled with a zero wait while the loop keeps turning. Calling get straight away would stop the
  // loop that the answer may still need.
  ASSERT_TRUE(
      spin_until([&] { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(opened.get(), (std::vector<std::string>{picked.string()}));

  // Save: the suggested name in the chosen folder.
  auto saved = std::async(std::launch::async, [&] {
    return dialogs.pick_save_path({"Salvar cópia do laudo", {{"Documento PDF", {"pdf"}}}, "laudo-1.pdf"});
  });
  ASSERT_TRUE(spin_until([&] { return (dialog = open_dialog("Salvar cópia do laudo")); }));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
  // Only the folder was set by the test, so the full path appearing here shows that the suggested
  // name was already filled in.
  ASSERT_TRUE(spin_until([&] {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    const bool ready = chosen && folder / "laudo-1.pdf" == chosen;
    g_free(chosen);
    return ready;
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(
      spin_until([&] { return saved.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(saved.get(), (folder / "laudo-1.pdf").string());

  // Cancel: nothing.
  auto pick_cancelled = [&] { return dialogs.pick_files({"Cancelar este", {}, false}); };
  auto cancelled = std::async(std::launch::async, pick_cancelled);
  ASSERT_TRUE(spin_until([&] { return (dialog = open_dialog("Cancelar este")); }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(
      spin_until([&] { return cancelled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  // A cancelled dialog gives no value, which differs from a list with no files in it.
  EXPECT_EQ(cancelled.get(), std::nullopt);

  // The main thread never waits for a dialog.
  EXPECT_EQ(dialogs.pick_files({"Nunca", {}, false}), std::nullopt);
  fs::remove_all(folder);
}

TEST_F(GtkTest, WorkPostedFromManyThreadsRunsOnTheMainLoopInPostingOrder) {
  MainLoopQueue queue;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> off_main{0};
  const auto main_thread = std::this_thread::get_id();
  // A plain int, like the vectors in seen, because the posted work should touch them on the main
  // thread alone. off_main is atomic since it counts exactly the runs that break this.
  int total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // The thread number and the value are copied, because the work runs after the loop has
        // moved on and the thread may have ended.
        queue.post([&, t, i] {
          if (std::this_thread::get_id() != main_thread) ++off_main;
          seen[static_cast<std::size_t>(t)].push_back(i);
          ++total;
        });
      }
    });
  }
  // All 2000 items are posted before the loop is run here, so post must not wait for its work to
  // be done.
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(spin_until([&] { return total == kThreads * kEach; }));
  EXPECT_EQ(off_main.load(), 0);
  // Order is promised within one posting thread. How the four threads interleave is left to the
  // scheduler, so each sequence is checked by itself.
  for (const auto& from_one_thread : seen) {
    ASSERT_EQ(from_one_thread.size(), std::size_t(kEach));
    EXPECT_TRUE(std::is_sorted(from_one_thread.begin(), from_one_thread.end()));
  }
}

}  // namespace
}  // namespace quillora::shell
