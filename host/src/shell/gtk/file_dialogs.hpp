#pragma once
// The native open and save dialogs (GtkFileChooserNative), shown on the main loop while the
// calling task's thread waits; the main thread itself never waits for a dialog.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/backend/file_dialogs.hpp"
#include "shell/backend/main_loop.hpp"

namespace quillora::shell {

// "*.[jJ][pP][gG]" for "jpg": GTK 3's patterns are case-sensitive, and files from cameras
// and scanners are often named in capitals ("SCAN.JPG").
std::string extension_pattern(std::string_view extension);

// A GtkFileFilter for `filter` (floating reference).
GtkFileFilter* make_file_filter(const FileFilter& filter);

class GtkFileDialogs final : public FileDialogs {
 public:
  using ParentSource = std::function<GtkWindow*()>;
  GtkFileDialogs(MainLoop& queue, ParentSource parent) : queue_(queue), parent_(std::move(parent)) {}

  // Nothing (as if cancelled) when called on the main thread.
  std::optional<std::vector<std::string>> pick_files(const OpenDialogOptions& options) override;
  std::optional<std::string> pick_save_path(const SaveDialogOptions& options) override;

 private:
  MainLoop& queue_;
  ParentSource parent_;
};

}  // namespace quillora::shell
