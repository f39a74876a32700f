#include "e2e/window_fixture.hpp"

#include <cstdlib>

#include "store/secret_service_store.hpp"

namespace quillora::testing {

namespace fs = std::filesystem;
using nlohmann::json;

bool token_stored() {
  SecretServiceStore store;
  const auto loaded = store.load();
  return loaded && loaded.value().has_value();
}

void sign_in_seeded(Page& page) {
  ASSERT_TRUE(page.type(field("Celular com DDD"), "11999990000")) << page.why();
  ASSERT_TRUE(page.click(button("Receber código por WhatsApp"))) << page.why();
  ASSERT_TRUE(page.type(field("Código de verificação"), "123456")) << page.why();
  ASSERT_TRUE(page.click(button("Confirmar código"))) << page.why();
  ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
}

void WindowTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
  std::string error;
  service_ = DemoServiceProcess::start(QUILLORA_DEMO_SERVICE_BINARY, error);
  ASSERT_TRUE(service_) << error;
  // A token left by another run would resume somebody else's session.
  ASSERT_TRUE(SecretServiceStore().remove());
  // This test's screenshots of an earlier run go; other tests' folders stay.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(shots_, ignored))
    if (entry.is_regular_file() && entry.path().extension() == ".png") fs::remove(entry.path(), ignored);
}

void WindowTest::TearDown() {
  page_.reset();
  session_.reset();
  if (service_) {
    EXPECT_TRUE(SecretServiceStore().remove());
  }
}

void WindowTest::start_program(const std::vector<std::string>& extra) {
  page_.reset();
  session_.reset();
  std::string error;
  std::vector<std::string> arguments = extra;
  arguments.push_back("--api-base-url=" + service_->base_url());
  session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                      arguments,
                                      {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
                                     error);
  ASSERT_TRUE(session_) << error;
  page_ = std::make_unique<Page>(*session_, shots_);
}

void WindowTest::open_sidebar(const json& menu) {
  ASSERT_TRUE(page_->hover({"complementary", "Menu do Quillora"})) << page_->why();
  ASSERT_TRUE(page_->until("return arguments[0].hasAttribute('data-open') && "
                           "arguments[0].getBoundingClientRect().width >= 250;",
                           json::array({menu})))
      << page_->why();
}

void WindowTest::close_sidebar(const json& menu) {
  ASSERT_TRUE(page_->move_pointer(900, 420)) << page_->why();
  ASSERT_TRUE(page_->until("return !arguments[0].hasAttribute('data-open') && "
                           "arguments[0].getBoundingClientRect().width <= 57;",
                           json::array({menu})))
      << page_->why();
}

}  // namespace quillora::testing
