// Against the real Secret Service that scripts/test.sh starts (gnome-keyring on a private
// session bus). Without one the tests that need it skip; the no-bus test always runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "store/secret_service_store.hpp"
#include "support/keyring_lock.hpp"

namespace quillora {
namespace {

class SecretServiceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QUILLORA_TEST_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service in this run";
    ASSERT_TRUE(store_.is_available());
    ASSERT_TRUE(store_.remove().ok());
  }
  void TearDown() override { (void)store_.remove(); }
  SecretServiceStore store_;
};

TEST_F(SecretServiceStoreTest, MissingEntryIsNoError) {
  auto loaded = store_.load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
  EXPECT_TRUE(store_.remove().ok());
  EXPECT_TRUE(store_.is_available());
}

TEST_F(SecretServiceStoreTest, SaveReplacesAndLoadGivesTheExactText) {
  ASSERT_TRUE(store_.save("first-token").ok());
  ASSERT_TRUE(store_.save(" second.token/with+odd=chars é ").ok());
  auto loaded = store_.load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->value(), " second.token/with+odd=chars é ");
  // A new store (a restart) finds the same entry.
  SecretServiceStore again;
  EXPECT_EQ(again.load()->value_or(""), " second.token/with+odd=chars é ");
  ASSERT_TRUE(store_.remove().ok());
  EXPECT_FALSE(store_.load()->has_value());
}

TEST_F(SecretServiceStoreTest, LongTokenRoundTrips) {
  const std::string token(8000, 'x');
  ASSERT_TRUE(store_.save(token).ok());
  EXPECT_EQ(store_.load()->value_or(""), token);
}

TEST(SecretServiceStoreWithoutBus, EveryOperationSaysUnavailable) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/nonexistent-quillora-test", 1);
  SecretServiceStore store;
  EXPECT_FALSE(store.is_available());
  const std::string message = "O cofre seguro do sistema não está disponível. Configure-o antes de entrar.";
  auto loaded = store.load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().code, "secure_store_unavailable");
  EXPECT_EQ(loaded.error().message, message);
  EXPECT_EQ(store.save("t").error().message, message);
  EXPECT_EQ(store.remove().error().message, message);
  EXPECT_FALSE(store.is_available()) << "a failed opening is not retried";
}

TEST(SecretServiceStoreWithoutProvider, BusWithoutSecretsIsUnavailable) {
  if (!std::getenv("QUILLORA_TEST_BARE_BUS")) GTEST_SKIP() << "no bare bus in this run";
  setenv("DBUS_SESSION_BUS_ADDRESS", std::getenv("QUILLORA_TEST_BARE_BUS"), 1);
  SecretServiceStore store;
  EXPECT_FALSE(store.is_available());
  EXPECT_EQ(store.load().error().code, "secure_store_unavailable");
}

// A keyring of its own (scripts/with-test-services.sh), so the lock leaves the others alone.
TEST(SecretServiceStoreLocked, ALockedKeyringIsPresentButCannotBeUsed) {
  const char* address = std::getenv("QUILLORA_TEST_LOCKABLE_BUS");
  if (!address) GTEST_SKIP() << "no lockable keyring in this run";
  setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
  SecretServiceStore store;
  ASSERT_TRUE(store.is_available());
  (void)store.save("hidden-by-the-lock");  // refused when an earlier run left it locked
  testing::lock_default_collection(address);
  EXPECT_TRUE(store.is_available()) << "the service is there, only locked";
  // The lock hides the entry: it is neither "signed out" nor a missing service.
  auto loaded = store.load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().code, "secure_store_unavailable");
  EXPECT_EQ(loaded.error().message, "Não foi possível ler a sessão no cofre seguro do sistema.");
  EXPECT_EQ(store.save("t").error().message,
            "Não foi possível proteger a sessão no cofre seguro do sistema.");
  EXPECT_EQ(store.remove().error().message, "Não foi possível remover a sessão do cofre seguro do sistema.");
}

}  // namespace
}  // namespace quillora
