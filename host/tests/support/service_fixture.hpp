#pragma once
// A client of the service double on loopback, with short time-outs so stalls show in a second.
#include <gtest/gtest.h>

#include <memory>

#include "api/api_client.hpp"
#include "fake_service/server.hpp"
#include "support/memory_store.hpp"

namespace quillora::testing {

inline http::Settings fast_settings() {
  http::Settings s = default_http_settings();
  s.connect_timeout = http::Milliseconds(2000);
  s.read_timeout = http::Milliseconds(1000);
  s.total_timeout = http::Milliseconds(5000);
  return s;
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { connect(fast_settings()); }

  void connect(http::Settings settings, fake::Server::Options options = {}) {
    server_ = std::make_unique<fake::Server>(options);
    if (options.tls && settings.extra_ca_pem.empty()) settings.extra_ca_pem = server_->ca_pem();
    auto api = ApiClient::create(server_->base_url(), store_, std::move(settings));
    ASSERT_TRUE(api.ok()) << api.error().message;
    api_ = std::move(api).value();
  }

  // A signed-in session: the access token in memory, the refresh token stored.
  void sign_in(const std::string& access = "access-1", const std::string& refresh = "refresh-1") {
    store_->set_token(refresh);
    api_->begin_session(access);
  }

  std::shared_ptr<MemoryStore> store_ = std::make_shared<MemoryStore>();
  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<ApiClient> api_;
};

inline std::string session_reply(const std::string& access, const std::string& refresh) {
  return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
         R"(","expires_in_seconds":900,"needs_onboarding":false,"user":{"id":"u1","role":"doctor"}})";
}

}  // namespace quillora::testing
