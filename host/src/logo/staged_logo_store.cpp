/*
 * Holds staged logos by id in one mutex-guarded map. Replacing swaps the whole map out first, so
 * at most one entry remains.
 */
#include "logo/staged_logo_store.hpp"

namespace quillora {

void StagedLogoStore::replace_all(const Uuid& id, StagedLogo logo) {
  std::unordered_map<Uuid, StagedLogo> previous;
  {
    std::lock_guard lock(lock_);
    previous.swap(entries_);
    entries_.emplace(id, std::move(logo));
  }
  // The old logo's bytes are freed outside the lock.
}

std::optional<StagedLogo> StagedLogoStore::copy(const Uuid& id) const {
  std::lock_guard lock(lock_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  // Copied while the lock is held, so a later replace_all or remove cannot change what the caller
  // has.
  return it->second;
}

void StagedLogoStore::remove(const Uuid& id) {
  std::lock_guard lock(lock_);
  entries_.erase(id);
}

std::size_t StagedLogoStore::size() const {
  std::lock_guard lock(lock_);
  return entries_.size();
}

}  // namespace quillora
