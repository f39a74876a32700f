/*
 * Drives the real program through its web page for the window tests, and questions the demo
 * service over HTTP beside it. SetUp starts the service and clears the stored session;
 * start_program comes after it, since it needs the service's address, and makes the session_ and
 * page_ that the window steps work through. Those steps build on one another: a screen is reached
 * by open_from_menu, which finds the sidebar and leaves the opening, clicking and closing to
 * go_to. An ASSERT returns only from the function it stands in, so a nested step is wrapped in
 * ASSERT_NO_FATAL_FAILURE to stop its caller as well.
 */
#include "e2e/window_fixture.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>

#include "http/http_client.hpp"
#include "images/image.hpp"
#include "images/jpeg_encoder.hpp"
#include "store/secret_service_store.hpp"

namespace quillora::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// A load that fails and a load that finds nothing both give false, so false alone does not tell an
// empty store from one that could not be read.
bool token_stored() {
  SecretServiceStore store;
  const auto loaded = store.load();
  return loaded && loaded.value().has_value();
}

// Expects the phone sign-in screen to be showing, and stops at the consent without accepting it,
// so a test can look at that screen or go on from it.
void sign_in_by_code(Page& page, const std::string& phone) {
  ASSERT_TRUE(page.type(field("Celular com DDD"), phone)) << page.why();
  // The demo holds a number's next code back for 30 s: signed in again sooner (a quick walk),
  // the number is refused with "Aguarde para pedir um novo código." and is asked again.
  const std::string code_or_wait =
      "const t = document.body.innerText;"
      "return t.includes('Código de verificação') || t.includes('Aguarde para pedir um novo código.');";
  const std::string code_shown = "return document.body.innerText.includes('Código de verificação');";
  bool sent = false;
  // There is a one-second pause before every attempt but the first: 40 attempts span at least 39
  // s, which outlasts the 30 s hold.
  for (int attempt = 0; attempt < 40 && !sent; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      // The previous request may have been answered meanwhile.
      if ((sent = page.eval(code_shown) == true)) break;
    }
    ASSERT_TRUE(page.click(button("Receber código por WhatsApp"))) << page.why();
    ASSERT_TRUE(page.until(code_or_wait)) << page.why();
    // The wait above ends on either text, and on a retry the earlier refusal may still be on the
    // page and end it at once. Only the code screen counts as sent.
    sent = page.eval(code_shown) == true;
  }
  ASSERT_TRUE(sent) << page.why();
  ASSERT_TRUE(page.type(field("Código de verificação"), "123456")) << page.why();
  ASSERT_TRUE(page.click(button("Confirmar código"))) << page.why();
  ASSERT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
}

void sign_in_seeded(Page& page) {
  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(page, "11999990000"));
  ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
}

// Five turns drawn over 73 points while x drifts right. Near the top of each turn the sine term
// pulls x back faster than the drift carries it on, which closes the loops. The height shrinks
// along the way: the stroke starts at (0.1, 0.36) and its last turn ends at (0.92, 0.424).
std::vector<std::pair<double, double>> handwritten_signature() {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i <= 72; ++i) {
    const double t = i / 72.0, turn = 2 * std::numbers::pi * 5 * t;
    points.emplace_back(0.1 + 0.82 * t - 0.035 * std::sin(turn),
                        0.52 - 0.16 * std::cos(turn) * (1 - 0.4 * t));
  }
  // An x above 1 lies outside the drawing area, so the stroke ends beyond its right edge.
  points.emplace_back(1.04, 0.5);
  return points;
}

void write_picture(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  images::Image image(width, height, images::PixelLayout::rgb8);
  // Neighbouring bytes differ widely (0, 138, 25 for the first three), and such noise compresses
  // badly, which keeps the JPEG large.
  for (std::size_t i = 0; i < image.size_bytes(); ++i)
    image.data()[i] = static_cast<std::uint8_t>((i * 7919) % 251);
  const auto jpeg = images::encode_jpeg(image, 90);
  ASSERT_TRUE(jpeg);
  std::ofstream(path, std::ios::binary) << *jpeg;
}

// A skip returns from here with service_ still null; GoogleTest then leaves out the test's body
// but still runs TearDown.
void WindowTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
  std::string error;
  service_ = DemoServiceProcess::start(QUILLORA_DEMO_SERVICE_BINARY, error, service_arguments_);
  ASSERT_TRUE(service_) << error;
  // A token left by another run would resume somebody else's session.
  ASSERT_TRUE(SecretServiceStore().remove());
  // This test's screenshots of an earlier run go; other tests' folders stay.
  std::error_code ignored;
  // With an error code given, a folder that does not exist yet yields an empty walk instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(shots_, ignored))
    if (entry.is_regular_file() && entry.path().extension() == ".png") fs::remove(entry.path(), ignored);
}

// The page goes before the session it was built on. A null service_ means SetUp was skipped or
// failed before touching the secret store, so the store is then left alone.
void WindowTest::TearDown() {
  page_.reset();
  session_.reset();
  if (service_) {
    EXPECT_TRUE(SecretServiceStore().remove());
  }
}

// May be called again within a test: the earlier page and session are dropped first, while the
// service and the stored session stay, so the new program meets what the last one left.
void WindowTest::start_program(const std::vector<std::string>& extra,
                               std::vector<std::pair<std::string, std::string>> env) {
  page_.reset();
  session_.reset();
  std::string error;
  std::vector<std::string> arguments = extra;
  arguments.push_back("--api-base-url=" + service_->base_url());
  env.emplace_back("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY, arguments, std::move(env)}, error);
  ASSERT_TRUE(session_) << error;
  page_ = std::make_unique<Page>(*session_, shots_);
}

// Both conditions are needed, as the attribute can be set while the sidebar is still widening.
void WindowTest::open_sidebar(const json& menu) {
  ASSERT_TRUE(page_->hover({"complementary", "Menu do Quillora"})) << page_->why();
  ASSERT_TRUE(
      page_->until("return arguments[0].hasAttribute('data-open') && "
                   "arguments[0].getBoundingClientRect().width >= 250;",
                   json::array({menu})))
      << page_->why();
}

void WindowTest::close_sidebar(const json& menu) {
  ASSERT_TRUE(page_->move_pointer(900, 420)) << page_->why();
  ASSERT_TRUE(
      page_->until("return !arguments[0].hasAttribute('data-open') && "
                   "arguments[0].getBoundingClientRect().width <= 57;",
                   json::array({menu})))
      << page_->why();
}

// The label serves twice, as the entry's text in the sidebar and as the level 1 heading that
// proves its screen is showing.
void WindowTest::go_to(const json& menu, const std::string& label, bool in_settings) {
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(open_sidebar(menu));
  if (in_settings) {
    // "Configurações" opens its group on the profile; the group's links are used once it is open.
    if (!page.eval("return document.getElementById('settings-navigation') !== null;").get<bool>()) {
      ASSERT_TRUE(page.click(button("Configurações", menu))) << page.why();
      ASSERT_TRUE(page.find(heading("Perfil", 1))) << page.why();
      ASSERT_NO_FATAL_FAILURE(close_sidebar(menu));
      ASSERT_NO_FATAL_FAILURE(open_sidebar(menu));
    }
    ASSERT_TRUE(page.click(link(label, menu))) << page.why();
  } else {
    ASSERT_TRUE(page.click(button(label, menu))) << page.why();
  }
  ASSERT_TRUE(page.find(heading(label, 1))) << page.why();
  ASSERT_NO_FATAL_FAILURE(close_sidebar(menu));
}

// Assigning a value from a script fires no event, so one is dispatched for the page to notice. A
// date input turns a malformed date into an empty string, so reading the value back catches an iso
// that is not like 2024-03-09.
void WindowTest::set_date(const std::string& id, const std::string& iso) {
  const json set = page_->eval(R"(
    const input = document.getElementById(arguments[0]);
    input.value = arguments[1];
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return input.value;)",
                               json::array({id, iso}));
  ASSERT_EQ(set, iso) << page_->why();
}

// The sidebar is looked up on each call because a WebDriver element reference does not outlive the
// document it came from.
void WindowTest::open_from_menu(const std::string& entry) {
  const auto menu = page_->find({"complementary", "Menu do Quillora"});
  ASSERT_TRUE(menu) << page_->why();
  ASSERT_NO_FATAL_FAILURE(go_to(*menu, entry));
}

// The name comes back through a parameter because ASSERT macros need a function returning void.
// Line breaks inside the row become single spaces, so "A", newline, "B" reads "A B".
void WindowTest::first_history_row(std::string& name) {
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Histórico"));
  const auto list = page_->find({"region", "Laudos emitidos"});
  ASSERT_TRUE(list) << page_->why();
  const json row =
      page_->eval("return arguments[0].querySelector('li > button').innerText.replace(/\\s+/g, ' ').trim();",
                  json::array({*list}));
  ASSERT_TRUE(row.is_string()) << page_->why();
  name = row.get<std::string>();
}

// The trimmed text must match in full: "Conferir" does not find "Conferir laudo". A button not on
// the page yet counts as not enabled, so the wait goes on.
bool WindowTest::until_enabled(const std::string& name) {
  return page_->until(
      "const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);"
      "return b !== undefined && !b.disabled;",
      json::array({name}));
}

// Waits for both messages to be absent, so it succeeds at once where neither is showing.
bool WindowTest::until_recalculated() {
  return page_->until(
      "const shown = document.body.innerText;"
      "return !shown.includes('Atualizando a conclusão prévia') && !shown.includes('Atualizando "
      "resultados…');");
}

// Signs in anew on every call and shares nothing with the window's session.
std::optional<json> WindowTest::service_get(const std::string& path) {
  auto client = http::Client::create({.user_agent = "quillora-e2e"});
  if (!client) return std::nullopt;
  // The base address ends with "/"; paths are relative to it.
  auto signed_in = client.value()->perform(
      {.method = http::Method::Post,
       .url = service_->base_url() + "auth/login-crm",
       .headers = {{"Content-Type", "application/json"}},
       .body = json({{"crm", "123456"}, {"crm_uf", "SP"}, {"access_code", "ABCD1234"}}).dump()});
  if (!signed_in || signed_in.value().status != 200) return std::nullopt;
  // Parsing without exceptions gives a discarded value for a body that is not JSON; it contains no
  // key, so the next line turns it into an empty result.
  const json session = json::parse(signed_in.value().body, nullptr, false);
  if (!session.contains("access_token") || !session["access_token"].is_string()) return std::nullopt;
  auto reply = client.value()->perform(
      {.url = service_->base_url() + path,
       .headers = {{"Authorization", "Bearer " + session["access_token"].get<std::string>()}}});
  if (!reply || reply.value().status != 200) return std::nullopt;
  json body = json::parse(reply.value().body, nullptr, false);
  if (body.is_discarded()) return std::nullopt;
  return body;
}

// Empty when the request failed or the balance is not an integer, so check the result before
// comparing amounts.
std::optional<long> WindowTest::service_balance() {
  const auto me = service_get("me");
  if (!me || !(*me)["account"]["balance_cents"].is_number_integer()) return std::nullopt;
  return (*me)["account"]["balance_cents"].get<long>();
}

// Starts the program without extra arguments or environment; a test that needs a fixture folder
// has to make these steps itself, as write_report does in the web process test.
void WindowTest::open_seeded_thyroid_report() {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
  ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();
  ASSERT_TRUE(page.click(button("Clínica Quillora Demonstração"))) << page.why();
}

void WindowTest::write_seeded_thyroid_report(const std::string& written) {
  ASSERT_NO_FATAL_FAILURE(open_seeded_thyroid_report());
  ASSERT_TRUE(page_->type({"textbox", "Laudo"}, written)) << page_->why();
}

void WindowTest::sign_out() {
  Page& page = *page_;
  const auto menu = page.find({"complementary", "Menu do Quillora"});
  ASSERT_TRUE(menu) << page.why();
  ASSERT_NO_FATAL_FAILURE(go_to(*menu, "Perfil", true));
  ASSERT_TRUE(page.click(button("Sair da conta"))) << page.why();
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
}

void WindowTest::open_seeded_rectification() {
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Histórico"));
  const auto list = page_->find({"region", "Laudos emitidos"});
  ASSERT_TRUE(list) << page_->why();
  // Newest first: the account's first report is the last row.
  const json row =
      page_->eval("const rows = arguments[0].querySelectorAll('li'); return rows[rows.length - 1] ?? null;",
                  json::array({*list}));
  // WebDriver hands an element over as a JSON object, while an empty list gives null and stops
  // here.
  ASSERT_TRUE(row.is_object()) << page_->why();
  // Searching inside the row matters, since other reports may carry a button with the same text.
  ASSERT_TRUE(page_->click(button("Retificar laudo", row))) << page_->why();
  ASSERT_TRUE(page_->find(field("Classificação da retificação"))) << page_->why();
}

}  // namespace quillora::testing
