#pragma once
// What the test program adds to the start-up, and only it: WebDriver may drive the window,
// and a fixture folder lets tests and benchmarks see inside (a stored report PDF, a running
// dictation, the moment the page is ready, how the program ended) and answer its file dialogs.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/assets/asset_source.hpp"
#include "shell/program/run.hpp"

namespace quillora::shell {

struct AutomationOptions {
  bool webdriver = false;  // launched by WebDriver (WEBKIT_INSPECTOR_SERVER set, or "--automation")
  std::optional<std::string> api_base_url;
  std::optional<std::filesystem::path> fixture_dir;
  bool running_dictation = false;  // start with a dictation session in the slot
};

// Reads --automation, --api-base-url=URL, --fixture-dir=DIR, --fixture-dictation; other
// arguments are left for GTK.
AutomationOptions parse_automation_options(int argc, char** argv);

class AutomationHooks final : public StartupHooks {
 public:
  explicit AutomationHooks(AutomationOptions options);
  ~AutomationHooks() override;

  // <fixture>/pid gets the process id; <fixture>/seed.pdf goes into the PDF store and its
  // IssuedReport is written to issued.json.
  void state_built(AppState& state) override;
  // "automation_stream" {"events": channel, "count": n}: n messages {"n": i} from a task, then
  // the end (the window tests' way to see channels reach the page).
  void commands_registered(Dispatcher& dispatcher) override;
  // Automation allowed (backend/window_automation.hpp). With a fixture: the back end's own
  // records and answers; the page scheme serves page-files/ over the embedded files
  // (automation_page_files.hpp); and the links for the desktop's browser go to browser.jsonl,
  // one JSON text a line, instead of to a browser.
  void shell_built(DesktopShell& shell) override;
  bool creates_main_window() override { return options_.webdriver; }
  bool keeps_remote_inspector() override { return true; }
  bool stays_dumpable() override { return true; }
  bool single_instance() override { return false; }
  // <fixture>/exit.json: {"dictation": "running" | "stop" | "cancel" | "none"}.
  void window_destroyed(AppState& state) override;

 private:
  AutomationOptions options_;
  struct Dictation;
  std::unique_ptr<Dictation> dictation_;
  std::unique_ptr<AssetSource> page_files_;
};

}  // namespace quillora::shell
