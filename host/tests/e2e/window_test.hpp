#pragma once
// What every real-window test starts from: the demo service in its own process, an empty
// Secret Service entry, and the automation program driven through WebDriver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/demo_service_process.hpp"
#include "e2e/page.hpp"
#include "shell/webdriver_session.hpp"
#include "store/secret_service_store.hpp"

namespace quillora::testing {

using nlohmann::json;

// Whether the stored refresh token exists; the token itself is never shown.
inline bool token_stored() {
  SecretServiceStore store;
  const auto loaded = store.load();
  return loaded && loaded.value().has_value();
}

class WindowTest : public ::testing::Test {
 protected:
  // Each window test keeps its screenshots in a folder of its own under the build's e2e folder.
  explicit WindowTest(std::string shots_folder = "screenshots")
      : shots_(std::filesystem::path(QUILLORA_TEST_OUTPUT_DIR) / std::move(shots_folder)) {}

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
    if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
    std::string error;
    service_ = DemoServiceProcess::start(QUILLORA_DEMO_SERVICE_BINARY, error);
    ASSERT_TRUE(service_) << error;
    // A token left by another run would resume somebody else's session.
    ASSERT_TRUE(SecretServiceStore().remove());
    std::filesystem::remove_all(shots_);
  }

  void TearDown() override {
    page_.reset();
    session_.reset();
    if (service_) {
      EXPECT_TRUE(SecretServiceStore().remove());
    }
  }

  void start_program() {
    page_.reset();
    session_.reset();
    std::string error;
    session_ = WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                        {"--api-base-url=" + service_->base_url()},
                                        {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
                                       error);
    ASSERT_TRUE(session_) << error;
    page_ = std::make_unique<Page>(*session_, shots_);
  }

  // The sidebar, open once the pointer rests on it and it has grown to its full width.
  void open_sidebar(const json& menu) {
    ASSERT_TRUE(page_->hover({"complementary", "Menu do Quillora"})) << page_->why();
    ASSERT_TRUE(page_->until("return arguments[0].hasAttribute('data-open') && "
                             "arguments[0].getBoundingClientRect().width >= 250;",
                             json::array({menu})))
        << page_->why();
  }

  // The pointer on the content, so that the sidebar closes and nothing is blurred.
  void close_sidebar(const json& menu) {
    ASSERT_TRUE(page_->move_pointer(900, 420)) << page_->why();
    ASSERT_TRUE(page_->until("return !arguments[0].hasAttribute('data-open') && "
                             "arguments[0].getBoundingClientRect().width <= 57;",
                             json::array({menu})))
        << page_->why();
  }

  std::unique_ptr<DemoServiceProcess> service_;
  std::unique_ptr<WebDriverSession> session_;
  std::unique_ptr<Page> page_;
  const std::filesystem::path shots_;
};

}  // namespace quillora::testing
