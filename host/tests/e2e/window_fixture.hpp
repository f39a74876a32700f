#pragma once
// The fixture of the window tests: the demo service in its own process, the real program under
// Xvfb driven through WebDriver, the session in the real Secret Service, and the sidebar's moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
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

// What a new demo account starts with: the patient of its first clinic's history, and the
// obstetric report issued from the form for her, which opens for rectification.
inline constexpr const char* kSeededPatient = "Maria Aparecida Souza";
inline constexpr const char* kSeededConclusion =
    "Gestação tópica, feto único, vivo, com biometria compatível com 28 semanas e 2 dias.";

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
  // The sidebar's entry of that name chosen, and the sidebar closed again.
  void open_from_menu(const std::string& entry);
  // Until the button of that text can be pressed (the action bars' buttons wait for checks
  // and recalculations).
  bool until_enabled(const std::string& name);
  // Until a form review's results are no longer being updated after an edit: a check asked
  // for meanwhile is answered "Os resultados ainda estão sendo atualizados…".
  bool until_recalculated();

  // What the demo service keeps, read through a session of the test's own (by CRM: the
  // phone's next code is held back for a while after the window's sign-in): the JSON of a
  // GET of `path` (relative to the base address, "me/reports" say), nothing on failure.
  std::optional<nlohmann::json> service_get(const std::string& path);
  // The account's balance as the service keeps it.
  std::optional<long> service_balance();

  // From "Histórico", "Retificar laudo" on the demo's seeded report (the oldest row), up to
  // the form review of its rectification. No review may be open (that one asks first).
  void open_seeded_rectification();

  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
  const std::filesystem::path shots_;
};

}  // namespace quillora::testing
