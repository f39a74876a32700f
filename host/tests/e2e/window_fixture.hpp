#pragma once
// The fixture of the window tests: the demo service in its own process, the real program under
// Xvfb driven through WebDriver, the session in the real Secret Service, and the sidebar's moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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

  // `extra` goes on the program's command line (a fixture folder, say), `env` into its
  // environment.
  void start_program(const std::vector<std::string>& extra = {},
                     std::vector<std::pair<std::string, std::string>> env = {});
  // The sidebar, open once the pointer rests on it and it has grown to its full width.
  void open_sidebar(const nlohmann::json& menu);
  // The pointer on the content, so that the sidebar closes and nothing is blurred.
  void close_sidebar(const nlohmann::json& menu);
  // Opens a screen from the sidebar: a top-level item, or a link of "Configurações".
  void go_to(const nlohmann::json& menu, const std::string& label, bool in_settings = false);
  // Sets a date field as its picker would, for WebDriver types no dates.
  void set_date(const std::string& id, const std::string& iso);
  // The sidebar's entry of that name chosen, its screen shown, and the sidebar closed again.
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

  // The program started, the demo's seeded physician signed in, and a new thyroid report for
  // the demo's clinic open on its paper; with `written` typed there.
  void open_seeded_thyroid_report();
  void write_seeded_thyroid_report(const std::string& written);
  // "Histórico" opened, and the name of the first row of its issued reports (for a click on it).
  void first_history_row(std::string& name);
  // "Sair da conta" from the profile, up to the sign-in screen.
  void sign_out();

  // From "Histórico", "Retificar laudo" on the demo's seeded report (the oldest row), up to
  // the form review of its rectification. No review may be open (that one asks first).
  void open_seeded_rectification();

  // Further arguments of the demo service (`--hold` a route, say), set before SetUp.
  std::vector<std::string> service_arguments_;
  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
  const std::filesystem::path shots_;
};

}  // namespace quillora::testing
