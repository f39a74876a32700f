#pragma once
// A WebDriver session with the real program: WebKitWebDriver on a free loopback port, which
// launches the program and hands us its page. Used by the window tests and the benchmarks.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillora::testing {

struct ProgramLaunch {
  std::string binary;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // added to the driver's (and so the program's)
};

class WebDriverSession {
 public:
  // Starts the driver and a session; nothing (with the reason in `error`) when either fails.
  static std::unique_ptr<WebDriverSession> start(const ProgramLaunch& launch, std::string& error);
  ~WebDriverSession();  // ends the session and the driver

  struct Reply {
    bool ok = false;
    nlohmann::json value;  // the script's value, or WebDriver's error object
  };
  Reply execute(const std::string& script, nlohmann::json args = nlohmann::json::array());
  // `script` calls its last argument with the result.
  Reply execute_async(const std::string& script, nlohmann::json args = nlohmann::json::array());
  std::optional<std::string> screenshot_png();
  Reply close_window();
  // Any other command of this session: `path` follows /session/{id} (e.g. "/actions").
  Reply command(const std::string& method, const std::string& path, const nlohmann::json* body = nullptr);

 private:
  WebDriverSession() = default;
  Reply request(const std::string& method, const std::string& path, const nlohmann::json* body);

  pid_t driver_ = -1;
  std::string base_;
  std::string session_;
};

// A loopback port that was free a moment ago.
int free_loopback_port();

}  // namespace quillora::testing
