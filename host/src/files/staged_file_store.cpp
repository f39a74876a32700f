/*
 * One mutex guards the map, and each method of the store holds it until it returns, so callers on
 * different threads see whole batches. The mutex is not recursive: a method must not call another
 * one while holding it, which is why the copying method adds up the sizes itself.
 */
#include "files/staged_file_store.hpp"

#include "files/prepare_staged_file.hpp"

namespace quillora {

std::optional<std::size_t> StagedFileStore::total_size(const std::vector<Uuid>& ids) const {
  std::lock_guard lock(lock_);
  std::size_t total = 0;
  for (const auto& id : ids) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    total += it->second.bytes.size();
  }
  return total;
}

void StagedFileStore::insert_all(std::vector<std::pair<Uuid, StagedFile>> entries) {
  std::lock_guard lock(lock_);
  entries_.reserve(entries_.size() + entries.size());
  // An id already present has its file replaced. Neither the number nor the size of the entries is
  // checked here.
  for (auto& [id, file] : entries) entries_.insert_or_assign(id, std::move(file));
}

void StagedFileStore::remove(const Uuid& id) {
  std::lock_guard lock(lock_);
  entries_.erase(id);
}

bool StagedFileStore::contains(const Uuid& id) const {
  std::lock_guard lock(lock_);
  return entries_.count(id) != 0;
}

std::size_t StagedFileStore::size() const {
  std::lock_guard lock(lock_);
  return entries_.size();
}

std::optional<std::vector<StagedFile>> StagedFileStore::take(const std::vector<Uuid>& ids) const {
  if (ids.empty() || ids.size() > kMaxStagedFiles) return std::nullopt;
  std::lock_guard lock(lock_);
  // Sizes first, so that a refused request copies nothing.
  std::size_t total = 0;
  for (const auto& id : ids) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    total += it->second.bytes.size();
  }
  // A repeated id counts each time: a 5 MiB file asked for three times makes 15 MiB and is
  // refused.
  if (total > kMaxStagedBytes) return std::nullopt;
  std::vector<StagedFile> copies;
  copies.reserve(ids.size());
  // The lookup cannot fail, since the lock has been held since every id was found.
  for (const auto& id : ids) copies.push_back(entries_.at(id));
  return copies;
}

std::optional<std::vector<StagedFile>> take_staged_files(const StagedFileStore& store,
                                                         const std::vector<Uuid>& ids) {
  return store.take(ids);
}

}  // namespace quillora
