/*
 * Gathers the compiled-in values and the caller's assets into one AppContext, stopping with a
 * message at the first value that fails its check. build_app_context does the work; the variant on
 * its own thread runs the same function through a ThreadJob and waits for the result.
 */
#include "shell/identity/app_context.hpp"

#include <pthread.h>

#include <charconv>
#include <optional>

namespace quillora::shell {
namespace {

// Digits only, without leading zeros: "0" and "10" pass, while "", "01", "+1", "1a" and
// "4294967296" (one past 32 bits) give nothing.
std::optional<std::uint32_t> number(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool valid_dev_url(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  return url.substr(0, kScheme.size()) == kScheme && url.size() > kScheme.size() && url.back() == '/';
}

struct ThreadJob {
  const AssetSet* assets;
  std::optional<Result<AppContext, std::string>> result;
};

void* build_on_thread(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  job->result.emplace(build_app_context(*job->assets));
  return nullptr;
}

}  // namespace

std::optional<SemanticVersion> parse_version(std::string_view text) {
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = number(text.substr(0, first));
  const auto minor = number(text.substr(first + 1, second - first - 1));
  const auto patch = number(text.substr(second + 1));
  if (!major || !minor || !patch) return std::nullopt;
  return SemanticVersion{*major, *minor, *patch};
}

Result<AppContext, std::string> build_app_context(const AssetSet& assets) {
  AppContext context;
  // Only the address is kept, so the assets must outlive the context.
  context.assets = &assets;
  const auto version = parse_version(kVersion);
  if (!version) return std::string("the built-in version does not parse");
  context.version = *version;
  if (!valid_dev_url(kDevServerUrl)) return std::string("the built-in development address does not parse");
  context.dev_server_url = std::string(kDevServerUrl);
  context.icon = &default_window_icon();
  context.allowed = allowed_core_commands();
  context.denied = denied_core_commands();
  for (const auto& entry : context.allowed) {
    if (entry.window_pattern.empty()) return std::string("a window pattern of the permissions is empty");
  }
  return context;
}

Result<AppContext, std::string> build_app_context_on_own_thread(const AssetSet& assets) {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  // Lives on this function's stack, which the new thread writes to; the join below must come
  // before any return once the thread has started.
  ThreadJob job{&assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0) return std::string("unable to create thread with 8MiB stack");
  const bool started = pthread_attr_setstacksize(&attributes, kStack) == 0 &&
                       pthread_create(&thread, &attributes, build_on_thread, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return std::string("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.result) return std::string("the generated context failed while it was being created");
  return std::move(*job.result);
}

}  // namespace quillora::shell
