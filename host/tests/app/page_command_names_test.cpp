// The page's calls of the host, read from the page's sources, against the one list of command
// names: every name the page calls is in the list and marked as the page's, and every name
// marked as the page's is called somewhere in the page. Which file of ui/src holds a call does
// not matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_names.hpp"

namespace quillora {
namespace {

namespace fs = std::filesystem;

struct PageSources {
  std::map<std::string, std::set<std::string>> calls;  // name -> the files that call it
  std::vector<std::string> unread;                     // calls that name no command literally
};

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// invokeDeclared('name', …), invokeCommand('name', …), invokeParsed(Record, 'name', …) and
// shell.invoke('name', …), in the page's .ts and .svelte files (its tests left out). The
// bridge's own invoke.ts passes the name on and calls nothing by name.
PageSources read_page_sources(const fs::path& root) {
  static const std::regex any_call(R"((?:\binvokeDeclared|\binvokeCommand|\binvokeParsed|\.invoke)\()");
  static const std::regex named_call(
      R"((?:\binvokeDeclared|\binvokeCommand|\binvokeParsed|\.invoke)\(\s*(?:[A-Za-z_.]+(?:\([^()]*\))?\s*,\s*)?['"]([a-z_]+)['"])");
  PageSources page;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file() || (path.extension() != ".ts" && path.extension() != ".svelte")) continue;
    if (name.find(".test.") != std::string::npos) continue;
    const std::string relative = fs::relative(path, root).generic_string();
    if (relative == "lib/host/invoke.ts") continue;
    const std::string text = text_of(path);
    const auto calls =
        std::distance(std::sregex_iterator(text.begin(), text.end(), any_call), std::sregex_iterator());
    long named = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named_call); it != std::sregex_iterator();
         ++it) {
      page.calls[(*it)[1].str()].insert(relative);
      ++named;
    }
    if (named != calls) page.unread.push_back(relative);
  }
  return page;
}

TEST(PageCommandNames, ThePageCallsEveryNameMarkedAsItsAndNoOther) {
  const PageSources page = read_page_sources(QUILLORA_UI_SOURCES);
  ASSERT_FALSE(page.calls.empty()) << "no command calls read under " << QUILLORA_UI_SOURCES;
  // A call this test cannot read would pass unchecked.
  EXPECT_TRUE(page.unread.empty()) << "a call that names no command literally in " << page.unread.front();

  std::map<std::string, CommandCaller> list;
  for (const CommandName& row : kCommandNames) list.emplace(std::string(row.name), row.caller);
  for (const auto& [name, files] : page.calls) {
    SCOPED_TRACE(name + " in " + *files.begin());
    const auto row = list.find(name);
    ASSERT_NE(row, list.end()) << "the page calls a name the list does not hold";
    EXPECT_EQ(row->second, CommandCaller::page) << "the page calls a name marked as not the page's";
  }
  for (const auto& [name, caller] : list) {
    if (caller != CommandCaller::page) continue;
    EXPECT_TRUE(page.calls.contains(name)) << name << " is marked as the page's but the page never calls it";
  }
}

}  // namespace
}  // namespace quillora
