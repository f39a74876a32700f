// Reading picked files: bounded reads and names as UTF-8.
#include <gtest/gtest.h>

#include "files/picked_file.hpp"
#include "files/temp_folder.hpp"

namespace quillora::testing {
namespace {

TEST(ReadPickedFile, ReadsUpToItsLimitAndRefusesMore) {
  TempFolder dir;
  const std::string path = dir.write("scan.png", std::string(1000, 'a'));
  EXPECT_EQ(read_picked_file(path, 1000).value().size(), 1000u);
  EXPECT_EQ(read_picked_file(path, 5000).value().size(), 1000u);
  auto over = read_picked_file(path, 999);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), ReadRefusal::too_large);
  EXPECT_EQ(read_picked_file((dir.path() / "missing").string(), 10).error(), ReadRefusal::unreadable);
  EXPECT_EQ(read_picked_file(dir.path().string(), 10).error(), ReadRefusal::unreadable);
}

// The size query says 0 for this kernel file, yet it has content: the bound does not trust the
// size it was told, which is what a file growing after the query looks like.
TEST(ReadPickedFile, TheBoundHoldsWhateverTheSizeQuerySaid) {
  EXPECT_EQ(picked_file_size("/proc/self/status"), 0u);
  auto read = read_picked_file("/proc/self/status", 16);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), ReadRefusal::too_large);
}

TEST(PickedFileName, LastComponentAsUtf8) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/home/ana/exames/scan.png", "scan.png"},
      {"/home/ana/exames/", "exames"},
      {"/home/ana/./scan.png/.", "scan.png"},
      {"relatório.pdf", "relatório.pdf"},
      {"/tmp/bad\xFFname.jpg", "bad\xEF\xBF\xBDname.jpg"},
      {"/tmp/cut\xC3", "cut\xEF\xBF\xBD"},
      {"/", std::nullopt},
      {"/tmp/..", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(picked_file_name(path), name) << path;
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidRun) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // €
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // stray continuation
      {"\xE2\x82"
       "x",
       "\xEF\xBF\xBD"
       "x"},                                                     // cut 3-byte sequence: one mark
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

}  // namespace
}  // namespace quillora::testing
