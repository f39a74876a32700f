#include "shell/drawing/compositing_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillora::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Mesa's reading of a boolean variable: these words, in any case; anything else is the default.
std::optional<bool> mesa_boolean(const char* value) {
  if (!value) return std::nullopt;
  const std::string word = lower(value);
  if (word == "1" || word == "true" || word == "yes" || word == "y") return true;
  if (word == "0" || word == "false" || word == "no" || word == "n") return false;
  return std::nullopt;
}

}  // namespace

std::optional<Compositing> compositing_from_environment(const EnvironmentReader& read) {
  // The engine reads these itself, whatever the policy set; they are how a user overrides.
  for (const char* name : {"WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE"}) {
    if (read(name)) return Compositing::engine_default;
  }
  if (mesa_boolean(read("LIBGL_ALWAYS_SOFTWARE")).value_or(false)) return Compositing::off;
  return std::nullopt;
}

std::optional<Compositing> compositing_from_devices(bool render_node, bool nvidia_device) {
  if (!render_node && !nvidia_device) return Compositing::off;
  return std::nullopt;
}

Compositing compositing_for_renderer(std::optional<std::string_view> gl_renderer) {
  const std::string name = gl_renderer ? lower(*gl_renderer) : std::string();
  if (name.find_first_not_of(" \t") == std::string::npos) return Compositing::engine_default;
  // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe".
  constexpr std::array<std::string_view, 2> software = {"llvmpipe", "softpipe"};
  const bool in_software = std::any_of(software.begin(), software.end(), [&](std::string_view renderer) {
    return name.find(renderer) != std::string::npos;
  });
  return in_software ? Compositing::off : Compositing::on;
}

}  // namespace quillora::shell
