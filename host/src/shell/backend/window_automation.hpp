#pragma once
// What the test program asks of a back end, and only it: WebDriver may drive the window, and
// a fixture folder lets the window tests see inside it (<fixture>/ready, menus.jsonl,
// dialogs.jsonl, probe.jsonl) and answer its file dialogs (<fixture>/dialog-answers). Each
// back end defines `automate_window` in the test program's own sources, which the release
// program never links.
#include <filesystem>
#include <optional>

#include "shell/backend/desktop_shell.hpp"

namespace quillora::shell {

// Before the window "main" is made. A WebDriver session that starts gets the window "main",
// made for it when there is none yet.
void automate_window(DesktopShell& shell, const std::optional<std::filesystem::path>& fixture_dir);

}  // namespace quillora::shell
