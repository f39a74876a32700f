#pragma once
// A window test's own script in the page, for walks that must not be driven through WebDriver
// (a view WebDriver drives never shows a context menu): <fixture>/probe.js, when present, runs
// in the main frame at document start, and every text it posts with
// window.webkit.messageHandlers.quilloraProbe.postMessage(text) becomes a line of
// <fixture>/probe.jsonl.
#include <webkit2/webkit2.h>

#include <filesystem>

namespace quillora::shell {

void run_probe_from(WebKitUserContentManager* content, const std::filesystem::path& fixture_dir);

}  // namespace quillora::shell
