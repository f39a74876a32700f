/*
 * Passes dialog answers to the program and reads back what it showed, using files in the fixture
 * folder. choose, save_into and cancel only build JSON; leave writes it as a numbered file under
 * dialog-answers. next_shown polls dialogs.jsonl and returns one unread record per call. Both
 * counters live in the object, so a second FileDialogAnswers on the same folder would number from
 * zero and reread old records.
 */
#include "e2e/file_dialog_answers.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

}  // namespace

FixtureFolder::FixtureFolder(const std::string& name)
    : path_(fs::path(::testing::TempDir()) / ("quillora-" + name + "-" + std::to_string(getpid()))) {
  // The process id keeps parallel runs apart, but two folders of the same name in one process
  // share a path, and the second empties the first.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

FixtureFolder::~FixtureFolder() {
  // The error_code overload does not throw on a filesystem error, which in a destructor would end
  // the process.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void FileDialogAnswers::leave(const json& answer) {
  const fs::path folder = fixture_ / "dialog-answers";
  fs::create_directories(folder);
  char name[16];
  // Zero padding makes name order match the order left: 000000, 000001, and so on.
  std::snprintf(name, sizeof name, "%06d", left_++);
  // Whole or not at all: the program takes only files named *.json.
  const fs::path temporary = folder / (std::string(name) + ".tmp");
  std::ofstream(temporary) << answer.dump();
  fs::rename(temporary, folder / (std::string(name) + ".json"));
}

void FileDialogAnswers::choose(const std::vector<fs::path>& paths) {
  json list = json::array();
  for (const auto& path : paths) list.push_back(fs::absolute(path).string());
  leave({{"paths", list}});
}

void FileDialogAnswers::save_into(const fs::path& folder) {
  leave({{"folder", fs::absolute(folder).string()}});
}

void FileDialogAnswers::cancel() { leave({{"cancel", true}}); }

std::optional<ShownDialog> FileDialogAnswers::next_shown() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(fixture_ / "dialogs.jsonl");
    std::string line;
    std::size_t index = 0;
    // Only whole lines: the program writes each record with its newline in one write.
    while (std::getline(in, line)) {
      if (in.eof()) break;
      if (index++ < seen_) continue;
      ++seen_;
      const json record = json::parse(line);
      ShownDialog shown;
      shown.action = record.value("action", "");
      shown.title = record.value("title", "");
      shown.multiple = record.value("multiple", false);
      shown.suggested_name = record.value("name", "");
      shown.filters = record.value("filters", std::vector<std::string>{});
      shown.answer = record.value("answer", "");
      shown.paths = record.value("paths", std::vector<std::string>{});
      shown.error = record.value("error", "");
      return shown;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return std::nullopt;
}

}  // namespace quillora::testing
