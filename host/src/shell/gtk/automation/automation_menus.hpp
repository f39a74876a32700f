#pragma once
// The web view's context menus as the test program shows them, as the physician would see
// them: each that appears is written to <fixture>/menus.jsonl ({"items": [labels, "-" for a
// separator]}) and then closed, so that the window tests can read what a right click offers.
#include <filesystem>

namespace quillora::shell {

void record_menus_into(const std::filesystem::path& fixture_dir);

}  // namespace quillora::shell
