#pragma once
// The refresh-token store over the freedesktop Secret Service (libsecret).
#include <memory>
#include <mutex>

#include "store/secure_store.hpp"

namespace quillora {

class SecretServiceStore final : public SecureStore {
 public:
  CmdResult<std::optional<std::string>> load() override;
  CmdResult<void> save(std::string_view token) override;
  CmdResult<void> remove() override;
  bool is_available() override;

 private:
  // Opened once, at the first operation; a failed opening stays failed for this store's life.
  bool open();
  std::once_flag opened_once_;
  bool opened_ = false;
};

}  // namespace quillora
