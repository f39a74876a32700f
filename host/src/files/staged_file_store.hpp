#pragma once
// Exam files staged in memory under random identifiers until the physician discards them.
// Filled by picks, copied by the uploads, emptied only by discards; never written to disk.
#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "api/api_client.hpp"  // StagedFile
#include "util/uuid.hpp"

namespace quillora {

inline constexpr std::size_t kMaxStagedFiles = 5;

class StagedFileStore {
 public:
  // The stored sizes of `ids` added up, or nothing when one of them is not staged.
  std::optional<std::size_t> total_size(const std::vector<Uuid>& ids) const;
  // All the entries go in together.
  void insert_all(std::vector<std::pair<Uuid, StagedFile>> entries);
  void remove(const Uuid& id);
  bool contains(const Uuid& id) const;
  std::size_t size() const;

  // Copies in the order of `ids` (a repeated id copied again); nothing for 0 or more than five
  // ids, an id not staged, or copies above 12 MiB together.
  std::optional<std::vector<StagedFile>> take(const std::vector<Uuid>& ids) const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<Uuid, StagedFile> entries_;
};

// What the upload commands call.
std::optional<std::vector<StagedFile>> take_staged_files(const StagedFileStore& store,
                                                         const std::vector<Uuid>& ids);

}  // namespace quillora
