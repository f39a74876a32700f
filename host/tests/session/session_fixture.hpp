/*
 * Sets up the host's session commands around a service double for the tests that include it.
 * Choosing a store builds the server, then the state whose client talks to it, then the dispatcher
 * with the commands. Commands go in by name through call(), while api() and stored() reach behind
 * them to prepare or inspect the session.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "session/session_commands.hpp"
#include "session/sign_in_commands.hpp"
#include "store/secret_service_store.hpp"
#include "support/dispatch.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {

// The session commands through the dispatcher, against the service double and a store:
// the real Secret Service where the run has one, or the in-memory store for faults.
class SessionTest : public ::testing::Test {
 protected:
  void use(std::shared_ptr<SecureStore> store) {
    // A new server has no handlers yet, so tests register theirs after this call. The state needs
    // its address, which fixes the order.
    server_ = std::make_unique<fake::Server>();
    auto state = AppState::create(server_->base_url(), store, fast_settings());
    ASSERT_TRUE(state.ok());
    state_ = std::move(state).value();
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_session_commands(*dispatcher_, {*state_->api, state_->dictation});
  }
  void use_memory_store() { use(memory_); }
  void use_secret_service() {
    if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
    auto store = std::make_shared<SecretServiceStore>();
    // Clears a token that an earlier run may have left in the keyring.
    ASSERT_TRUE(store->remove().ok());
    use(store);
  }
  void TearDown() override {
    // The result is ignored because a test may leave the store set to fail.
    if (state_) (void)state_->api->delete_refresh_token();
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::call(*dispatcher_, name, args);
  }
  ApiClient& api() { return *state_->api; }
  // Needs a load that succeeds. An empty optional means that nothing is stored.
  std::optional<std::string> stored() { return api().load_refresh_token().value(); }

  std::shared_ptr<MemoryStore> memory_ = std::make_shared<MemoryStore>();
  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<AppState> state_;
  // Members are destroyed from the last to the first: the dispatcher goes before its pool, and
  // both before the state and the server.
  TaskPool pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace quillora::testing
