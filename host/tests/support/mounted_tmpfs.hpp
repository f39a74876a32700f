#pragma once
// A small tmpfs of the test's own, for a folder that fills or refuses writing as a real one
// does (root ignores permission bits, so a read-only mount stands for a folder that refuses).
// Mounting needs CAP_SYS_ADMIN; without it `refusal` says why and the test skips.
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/temp_folder.hpp"

namespace quillora::testing {

class MountedTmpfs {
 public:
  explicit MountedTmpfs(const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("quillora-test", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      refusal_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
  }
  ~MountedTmpfs() {
    if (refusal_.empty()) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;

  // Empty when mounted.
  const std::string& refusal() const { return refusal_; }
  const std::filesystem::path& path() const { return folder_.path(); }

  bool make_read_only() {
    return ::mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   nullptr) == 0;
  }

  // The names the folder holds, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  TempFolder folder_;
  std::string refusal_;
};

}  // namespace quillora::testing
