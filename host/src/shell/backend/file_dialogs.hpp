#pragma once
// Native open and save dialogs as the commands see them. The shell provides the real ones
// (on the main loop); tests script their answers. Calls block the calling task's thread
// until the physician answers.
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct FileFilter {
  std::string name;                     // "Imagens e PDF"
  std::vector<std::string> extensions;  // without the dot: "jpg", "pdf"; case does not matter
};

struct OpenDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string file_name;  // suggested name
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen paths; nothing when the dialog was cancelled.
  virtual std::optional<std::vector<std::string>> pick_files(const OpenDialogOptions& options) = 0;
  virtual std::optional<std::string> pick_save_path(const SaveDialogOptions& options) = 0;
};

}  // namespace quillora
