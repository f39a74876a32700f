#pragma once
// Where the session's refresh token lives between runs: one entry of the system's credential
// store (service "com.quillora.desktop", user "refresh-token"). Every call blocks; callers run
// them off the main thread.
#include <optional>
#include <string>
#include <string_view>

#include "error/command_error.hpp"

namespace quillora {

inline constexpr std::string_view kCredentialService = "com.quillora.desktop";
inline constexpr std::string_view kCredentialUser = "refresh-token";

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // The stored token, or nothing when there is no entry (not an error).
  virtual CmdResult<std::optional<std::string>> load() = 0;
  // Replaces the stored secret.
  virtual CmdResult<void> save(std::string_view token) = 0;
  // A missing entry counts as removed. (`delete` in the platform's words.)
  virtual CmdResult<void> remove() = 0;
  virtual bool is_available() = 0;
};

namespace store_errors {
CommandError unavailable();
CommandError read_failed();
CommandError write_failed();
CommandError remove_failed();
CommandError not_responding();
}  // namespace store_errors

}  // namespace quillora
