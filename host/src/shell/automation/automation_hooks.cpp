/*
 * Opens the start-up to tests: the parsed options decide which hooks act, and what happened is
 * reported through files in the fixture folder. The hooks share state through this object. The
 * dictation signal placed in the application state is also held here, so its last value can be
 * read when the window is destroyed, and the page files given to the shell stay owned here.
 */
#include "shell/automation/automation_hooks.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_state.hpp"
#include "shell/automation/automation_page_files.hpp"
#include "shell/automation/fixture_files.hpp"
#include "shell/backend/browser_launcher.hpp"
#include "shell/backend/window_automation.hpp"

namespace quillora::shell {
namespace {

// Binary mode keeps a PDF's bytes unchanged. A file that cannot be opened reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The links the shell would hand to the desktop's browser, one JSON text a line.
class RecordedBrowser final : public BrowserLauncher {
 public:
  explicit RecordedBrowser(std::filesystem::path file) : file_(std::move(file)) {}
  void open(const std::string& uri) override {
    // The temporary stream closes at the end of the statement, so the line is written out before
    // open returns. JSON escaping keeps a link with a line break on one line.
    std::ofstream(file_, std::ios::app) << nlohmann::json(uri).dump() << "\n";
  }

 private:
  std::filesystem::path file_;
};

}  // namespace

struct AutomationHooks::Dictation {
  std::shared_ptr<DictationSignal> signal;
};

AutomationOptions parse_automation_options(int argc, char** argv) {
  AutomationOptions options;
  // WebKitWebDriver tells the program where to reach it through this variable.
  options.webdriver = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Gives the text after the flag: "--fixture-dir=out" yields "out", and "--fixture-dir=" yields
    // an empty string rather than nothing. When a flag is repeated, the last one wins.
    const auto value_of = [&](std::string_view flag) -> std::optional<std::string> {
      if (arg.substr(0, flag.size()) != flag) return std::nullopt;
      return std::string(arg.substr(flag.size()));
    };
    if (arg == "--automation") options.webdriver = true;
    if (arg == "--fixture-dictation") options.running_dictation = true;
    if (auto url = value_of("--api-base-url=")) options.api_base_url = *url;
    if (auto dir = value_of("--fixture-dir=")) options.fixture_dir = std::filesystem::path(*dir);
  }
  return options;
}

AutomationHooks::AutomationHooks(AutomationOptions options) : options_(std::move(options)) {}
// Defaulted here, where Dictation is complete, because unique_ptr cannot delete an incomplete
// type.
AutomationHooks::~AutomationHooks() = default;

// The dictation needs no fixture folder, so it is set up before the early return. The signal is
// shared with the slot in the state, and the lock is held while that slot is filled.
void AutomationHooks::state_built(AppState& state) {
  if (options_.running_dictation) {
    dictation_ = std::make_unique<Dictation>(Dictation{std::make_shared<DictationSignal>()});
    std::lock_guard lock(state.dictation.lock);
    state.dictation.active = ActiveDictation{Uuid::random_v4(), dictation_->signal};
  }
  if (!options_.fixture_dir) return;
  write_fixture_file(*options_.fixture_dir / "pid", std::to_string(getpid()));
  const auto seed = *options_.fixture_dir / "seed.pdf";
  if (!std::filesystem::exists(seed)) return;
  ReportPdf pdf{*Uuid::parse("5f0c6b8e-4c1a-4c39-9d6e-2b7f1a9e0c11"), read_file(seed), 1500, 8500};
  // issued.json appears only when the store accepted the report, and no seed.pdf means no report
  // at all.
  if (auto issued = state.pdf_store.insert(std::move(pdf))) {
    write_fixture_file(*options_.fixture_dir / "issued.json", issued->to_json_text());
  }
}

void AutomationHooks::commands_registered(Dispatcher& dispatcher) {
  // Both arguments are read before the first message, so a bad count answers with its error and
  // sends nothing. A count of 3 sends n as 0, 1 and 2, and a count of 0 sends just the end.
  dispatcher.add_task("automation_stream", [](const CommandArgs& args, const Caller&) -> Outcome {
    auto events = args.get_channel("events");
    if (!events) return std::move(events).error();
    auto count = args.get<std::uint32_t>("count");
    if (!count) return std::move(count).error();
    for (std::uint32_t i = 0; i < *count; ++i) events->send(nlohmann::json{{"n", i}});
    events->end();
    return answer_null();
  });
}

void AutomationHooks::shell_built(DesktopShell& shell) {
  // Runs with or without a fixture folder, while the page files and the recorded browser need one.
  automate_window(shell, options_.fixture_dir);
  if (!options_.fixture_dir) return;
  page_files_ = std::make_unique<FixturePageFiles>(*options_.fixture_dir / "page-files");
  shell.serve_pages_from(*page_files_);
  shell.open_links_with(std::make_shared<RecordedBrowser>(*options_.fixture_dir / "browser.jsonl"));
}

void AutomationHooks::window_destroyed(AppState&) {
  if (!options_.fixture_dir) return;
  // "none" means that this object started no dictation. Otherwise the word is the signal's value
  // at this moment, which shows whether closing the window stopped or cancelled it.
  std::string dictation = "none";
  if (dictation_) {
    switch (dictation_->signal->current()) {
      case DictationControl::running: dictation = "running"; break;
      case DictationControl::stop: dictation = "stop"; break;
      case DictationControl::cancel: dictation = "cancel"; break;
    }
  }
  write_fixture_file(*options_.fixture_dir / "exit.json", "{\"dictation\":\"" + dictation + "\"}");
}

}  // namespace quillora::shell
