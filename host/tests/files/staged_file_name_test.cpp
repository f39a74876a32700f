/*
 * Runs staged_file_name over a table of picked names and compares each result with the expected
 * staged name.
 */
#include <gtest/gtest.h>

#include "files/staged_file_name.hpp"

namespace quillora {
namespace {

TEST(StagedFileName, ExamplesFromTheRules) {
  // " foto. .png" loses ".png", then the dots and spaces around "foto"; when nothing remains, as
  // with ".png", "exame" stands in.
  const std::pair<const char*, const char*> cases[] = {
      {"ultrassom.png", "ultrassom.jpg"},
      {"foto.tar.webp", "foto.tar.jpg"},
      {"LAUDO", "LAUDO.jpg"},
      {".png", "exame.jpg"},
      {" foto. .png", "foto.jpg"},
      {"..foto..png", "foto.jpg"},
      {"relatório.final.PNG", "relatório.final.jpg"},
      {"   .jpeg", "exame.jpg"},
      {"\xC2\xA0\xE2\x80\x83scan\xE3\x80\x80.jpg", "scan.jpg"},  // no-break, em and ideographic spaces
      {"", "exame.jpg"},
      {"SCAN.JPG", "SCAN.jpg"},
  };
  for (const auto& [picked, staged] : cases) EXPECT_EQ(staged_file_name(picked), staged) << picked;
}

}  // namespace
}  // namespace quillora
