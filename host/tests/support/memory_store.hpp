/*
 * Keeps one optional token under a mutex, while the switches and counters are atomics, so a test
 * can change or read them as other threads call the store. Each operation looks at its switch
 * before it touches the token, so a failed save or remove leaves the old token in place.
 */
#pragma once
// A credential store in memory with switches for the failures the session code must survive.
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "store/secure_store.hpp"

namespace quillora::testing {

class MemoryStore final : public SecureStore {
 public:
  std::atomic<bool> fail_load{false};
  std::atomic<bool> fail_save{false};
  std::atomic<bool> fail_remove{false};
  std::atomic<bool> throw_on_load{false};
  std::atomic<int> saves{0};
  std::atomic<int> removes{0};

  CmdResult<std::optional<std::string>> load() override {
    // Checked first, so it wins when fail_load is set too.
    if (throw_on_load) throw std::runtime_error("store crashed");
    if (fail_load) return store_errors::read_failed();
    std::lock_guard lock(mutex_);
    return token_;
  }
  CmdResult<void> save(std::string_view token) override {
    // Counts attempts, refused ones included.
    ++saves;
    if (fail_save) return store_errors::write_failed();
    std::lock_guard lock(mutex_);
    token_ = std::string(token);
    return {};
  }
  CmdResult<void> remove() override {
    ++removes;
    if (fail_remove) return store_errors::remove_failed();
    std::lock_guard lock(mutex_);
    token_.reset();
    return {};
  }
  bool is_available() override { return true; }

  // This and set_token go round the switches and counters, so a test can inspect or prepare the
  // token without disturbing either.
  std::optional<std::string> token() {
    std::lock_guard lock(mutex_);
    return token_;
  }
  void set_token(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> token_;
};

}  // namespace quillora::testing
