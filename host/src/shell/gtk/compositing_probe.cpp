#include "shell/gtk/compositing_probe.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "shell/gtk/gl_renderer.hpp"

namespace quillora::shell {
namespace {

// Whether `folder` holds an entry whose name starts with `prefix`.
bool has_entry(const char* folder, std::string_view prefix) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace

CompositingProbe CompositingProbe::start() {
  CompositingProbe probe;
  std::promise<Compositing> promise;
  probe.answer_ = promise.get_future().share();
  auto decided = compositing_from_environment([](const char* name) { return std::getenv(name); });
  // Loading a driver to ask it costs hundreds of milliseconds on a busy machine: without a GPU
  // device the answer is known at once.
  if (!decided)
    decided = compositing_from_devices(has_entry("/dev/dri", "renderD"), has_entry("/dev", "nvidia"));
  if (decided) {
    promise.set_value(*decided);
    return probe;
  }
  // Detached: a driver that never answers keeps only this thread.
  std::thread([promise = std::move(promise)]() mutable {
    promise.set_value(compositing_for_renderer(query_gl_renderer()));
  }).detach();
  return probe;
}

Compositing CompositingProbe::choice(std::chrono::milliseconds bound) const {
  if (!answer_.valid() || answer_.wait_for(bound) != std::future_status::ready)
    return Compositing::engine_default;
  return answer_.get();
}

void apply_compositing(WebKitSettings* settings, Compositing choice) {
  switch (choice) {
    case Compositing::on:
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      break;
    case Compositing::off:
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      break;
    case Compositing::engine_default: break;
  }
}

}  // namespace quillora::shell
