#pragma once
// Everything the window shell is given about the application, built once at start-up from
// compiled-in values and the embedded assets.
#include <cstdint>
#include <span>
#include <string>

#include "shell/assets/asset_set.hpp"
#include "shell/identity/app_identity.hpp"
#include "shell/identity/window_icon.hpp"
#include "shell/permissions/core_permissions.hpp"
#include "util/result.hpp"

namespace quillora::shell {

struct SemanticVersion {
  std::uint32_t major = 0, minor = 0, patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};

struct AppContext {
  const AssetSet* assets = nullptr;
  SemanticVersion version;
  WindowConfig window = kMainWindow;
  const IconPixels* icon = nullptr;
  std::span<const PermissionEntry> allowed;
  std::span<const PermissionEntry> denied;
  std::string dev_server_url;
};

// Fails only when a built-in value does not parse.
Result<AppContext, std::string> build_app_context(const AssetSet& assets);

// The same on a thread of its own with an 8 MiB stack, waited for.
Result<AppContext, std::string> build_app_context_on_own_thread(const AssetSet& assets);

std::optional<SemanticVersion> parse_version(std::string_view text);

}  // namespace quillora::shell
