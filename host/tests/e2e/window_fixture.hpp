#pragma once
// The fixture of the window tests: the demo service in its own process, the real program under
// Xvfb driven through WebDriver, the session in the real Secret Service, and the sidebar's moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/demo_service_process.hpp"
#include "e2e/page.hpp"
#include "shell/webdriver_session.hpp"

namespace quillora::testing {

// Whether the stored refresh token exists; the token itself is never shown.
bool token_stored();

// Signs in by phone (its digits, DDD first) with the demo's one-time code, up to the consent.
void sign_in_by_code(Page& page, const std::string& phone);

// The demo service's seeded physician (profile set up) signs in by phone and accepts the
// consent, up to the shell's home.
void sign_in_seeded(Page& page);

// A signature in one stroke, looping like handwriting and leaving the area at the right, as
// fractions of the drawing area.
std::vector<std::pair<double, double>> handwritten_signature();

// A condition for Page::until: the image of that text alternative is on the page and decoded.
inline constexpr const char* shown_image = R"(
  const image = [...document.images].find((img) => img.alt === arguments[0]);
  return image !== undefined && image.complete && image.naturalWidth > 0;)";

// A JPEG with detail enough to be read as a document (well over 1 KiB once encoded).
void write_picture(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height);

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
  // Opens a screen from the sidebar: a top-level item, or a link of "Configurações".
  void go_to(const nlohmann::json& menu, const std::string& label, bool in_settings = false);
  // Sets a date field as its picker would, for WebDriver types no dates.
  void set_date(const std::string& id, const std::string& iso);
  // Until the button of that text can be pressed (results are recalculated after each edit).
  bool until_enabled(const std::string& name);

  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
  const std::filesystem::path shots_;
};

}  // namespace quillora::testing
