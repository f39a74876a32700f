// The layers around the back end's contract, read from the host's sources: the subsystems
// reach the shell only through shell/backend, only the GTK back end sees GTK or its own
// headers (the start-up and the test program's hooks included), and the contract takes
// nothing from above util.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace quillora::shell {
namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // from host/src
  std::string target;  // as written, with its brackets or quotes
};

std::vector<Include> includes_under(const fs::path& folder) {
  const fs::path root(QUILLORA_HOST_SOURCES);
  const std::regex line(R"(^\s*#\s*include\s*([<"][^>"]+[>"]))");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".in"))
      continue;
    std::ifstream in(entry.path());
    std::string text;
    while (std::getline(in, text)) {
      std::smatch match;
      if (std::regex_search(text, match, line)) {
        found.push_back({fs::relative(entry.path(), root).generic_string(), match[1].str()});
      }
    }
  }
  return found;
}

bool under(const std::string& file, std::initializer_list<std::string_view> folders) {
  for (const auto folder : folders) {
    if (file.starts_with(folder)) return true;
  }
  return false;
}

TEST(ShellLayoutTest, SubsystemsReachTheShellOnlyThroughItsContract) {
  const auto all = includes_under("");
  ASSERT_GT(all.size(), 100u) << "the sources were not found";
  for (const auto& [file, target] : all) {
    if (under(file, {"shell/", "app/"})) continue;
    SCOPED_TRACE(file + " includes " + target);
    EXPECT_FALSE(target.starts_with("\"app/"));
    EXPECT_TRUE(!target.starts_with("\"shell/") || target.starts_with("\"shell/backend/"));
  }
}

TEST(ShellLayoutTest, OnlyTheGtkBackEndSeesGtk) {
  // Anywhere in the host: the toolkit, the engine and the back end's own headers.
  const std::vector<std::string_view> toolkit = {"<gtk/", "<gdk/", "<webkit2/", "<jsc/", "\"shell/gtk/"};
  // In the shell, GLib too: its loop, its signals and its uniqueness are the back end's. Other
  // subsystems may use GIO (the desktop's proxy settings, say).
  const std::vector<std::string_view> glib = {"<glib", "<gio/", "<gobject/"};
  const auto all = includes_under("");
  ASSERT_GT(all.size(), 100u) << "the sources were not found";
  for (const auto& [file, target] : all) {
    if (under(file, {"shell/gtk/"})) continue;
    SCOPED_TRACE(file + " includes " + target);
    for (const auto prefix : toolkit) EXPECT_FALSE(target.starts_with(prefix));
    if (!under(file, {"shell/"})) continue;
    for (const auto prefix : glib) EXPECT_FALSE(target.starts_with(prefix));
  }
}

TEST(ShellLayoutTest, TheContractTakesNothingFromAboveUtil) {
  const auto contract = includes_under("shell/backend");
  ASSERT_FALSE(contract.empty());
  for (const auto& [file, target] : contract) {
    SCOPED_TRACE(file + " includes " + target);
    EXPECT_TRUE(target.starts_with("<") || target.starts_with("\"util/") ||
                target.starts_with("\"shell/backend/"));
  }
}

}  // namespace
}  // namespace quillora::shell
