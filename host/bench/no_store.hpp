#pragma once
// A credential store that holds nothing, for benchmarks whose requests need no stored session.
#include <optional>
#include <string>
#include <string_view>

#include "store/secure_store.hpp"

namespace quillora::bench {

class NoStore final : public SecureStore {
 public:
  CmdResult<std::optional<std::string>> load() override { return std::optional<std::string>(); }
  CmdResult<void> save(std::string_view) override { return {}; }
  CmdResult<void> remove() override { return {}; }
  bool is_available() override { return true; }
};

}  // namespace quillora::bench
