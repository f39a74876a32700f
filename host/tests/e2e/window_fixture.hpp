#pragma once
// The fixture of the window tests: the demo service in its own process, the real program under
// Xvfb driven through WebDriver, the session in the real Secret Service, and the sidebar's moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/demo_service_process.hpp"
#include "e2e/page.hpp"
#include "shell/webdriver_session.hpp"

namespace quillora::testing {

// Whether the stored refresh token exists; the token itself is never shown.
bool token_stored();

// The demo service's seeded physician (profile set up) signs in by phone and accepts the
// consent, up to the shell's home.
void sign_in_seeded(Page& page);

class WindowTest : public ::testing::Test {
 protected:
  // Screenshots go to <build>/host/tests/e2e/screenshots/, or a folder of that name beneath it.
  explicit WindowTest(const std::string& folder = "") : shots_(screenshots_root() / folder) {}
  static std::filesystem::path screenshots_root() {
    return std::filesystem::path(QUILLORA_TEST_OUTPUT_DIR) / "screenshots";
  }

  void SetUp() override;
  void TearDown() override;

  // `extra` goes on the program's command line (a fixture folder, say).
  void start_program(const std::vector<std::string>& extra = {});
  // The sidebar, open once the pointer rests on it and it has grown to its full width.
  void open_sidebar(const nlohmann::json& menu);
  // The pointer on the content, so that the sidebar closes and nothing is blurred.
  void close_sidebar(const nlohmann::json& menu);

  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
  const std::filesystem::path shots_;
};

}  // namespace quillora::testing
