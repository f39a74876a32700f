/*
 * Keeps one text copy tagged with a session generation and one pending restart reason, both behind
 * the same mutex. The copy is handed out only for the generation it was kept under; the restart
 * reason is separate and outlives a drop.
 */
#include "page_keep/page_keep.hpp"

#include <utility>

namespace quillora {

std::string_view page_restart_code(PageRestart restart) {
  switch (restart) {
    case PageRestart::web_process_crashed: return "web_process_crashed";
    case PageRestart::web_process_memory: return "web_process_memory";
  }
  return "web_process_crashed";
}

void PageKeep::keep(std::string copy, std::uint64_t generation) {
  std::lock_guard guard(lock_);
  copy_ = Copy{std::move(copy), generation};
}

void PageKeep::drop() {
  std::lock_guard guard(lock_);
  copy_.reset();
}

std::optional<std::string> PageKeep::copy_of(std::uint64_t generation) {
  std::lock_guard guard(lock_);
  if (!copy_) return std::nullopt;
  if (copy_->generation != generation) {
    // Asking with generation 4 for a copy kept under 3 erases it, so a later request with 3 finds
    // nothing either.
    copy_.reset();
    return std::nullopt;
  }
  return copy_->text;
}

bool PageKeep::holds_copy() const {
  std::lock_guard guard(lock_);
  return copy_.has_value();
}

void PageKeep::note_restart(PageRestart restart) {
  std::lock_guard guard(lock_);
  restart_ = restart;
}

std::optional<PageRestart> PageKeep::take_restart() {
  std::lock_guard guard(lock_);
  // Read and cleared under one lock, so two callers cannot both get the same reason.
  return std::exchange(restart_, std::nullopt);
}

}  // namespace quillora
