#pragma once
// The clinic logo picked last, kept in memory until it is uploaded or replaced.
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "util/uuid.hpp"

namespace quillora {

struct StagedLogo {
  std::string bytes;
  std::string file_name;
  std::string mime;
};

class StagedLogoStore {
 public:
  // Drops whatever was staged and keeps this logo alone.
  void replace_all(const Uuid& id, StagedLogo logo);
  std::optional<StagedLogo> copy(const Uuid& id) const;
  void remove(const Uuid& id);
  std::size_t size() const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<Uuid, StagedLogo> entries_;
};

}  // namespace quillora
