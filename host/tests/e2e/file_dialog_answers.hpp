#pragma once
// The test program's file dialogs, answered from the test: it leaves the answer for the next
// dialog in the program's fixture folder before the click that opens it, and the program
// selects those files in the real GTK dialog and accepts it (or cancels it). Start the
// program with `fixture.argument()` among its arguments:
//
//   FixtureFolder fixture("history");
//   ... {"--fixture-dir=...", ...} ← fixture.argument()
//   FileDialogAnswers dialogs(fixture.path());
//   dialogs.save_into(fixture.path());
//   page.click(button("Salvar para compartilhar"));
//   const auto shown = dialogs.next_shown();  // title, suggested name, where it saved
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillora::testing {

// A fresh folder for one test's runs of the program; removed with the object.
class FixtureFolder {
 public:
  explicit FixtureFolder(const std::string& name);
  ~FixtureFolder();
  FixtureFolder(const FixtureFolder&) = delete;
  FixtureFolder& operator=(const FixtureFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string argument() const { return "--fixture-dir=" + path_.string(); }

 private:
  std::filesystem::path path_;
};

// A dialog the program showed, as it was answered.
struct ShownDialog {
  std::string action;  // "open" or "save"
  std::string title;
  bool multiple = false;
  std::string suggested_name;  // save dialogs
  std::vector<std::string> filters;
  std::string answer;  // "accepted", "cancelled", "unanswered" (30 s without one), "failed"
  std::vector<std::string> paths;
  std::string error;  // why it failed
};

class FileDialogAnswers {
 public:
  explicit FileDialogAnswers(std::filesystem::path fixture) : fixture_(std::move(fixture)) {}

  // The next dialog selects these files and accepts: one folder for an open dialog, one path
  // (a file that does not exist yet) for a save dialog.
  void choose(const std::vector<std::filesystem::path>& paths);
  // The next save dialog accepts the name it suggests, in this folder.
  void save_into(const std::filesystem::path& folder);
  void cancel();
  // An answer as it stands, malformed ones included.
  void leave(const nlohmann::json& answer);

  // The next dialog shown since the last call, once answered; nothing after 20 s.
  std::optional<ShownDialog> next_shown();

 private:
  std::filesystem::path fixture_;
  int left_ = 0;
  std::size_t seen_ = 0;
};

}  // namespace quillora::testing
