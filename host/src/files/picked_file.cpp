/*
 * Sizes, reads and names a file given by its path. The size query and the read each check for a
 * regular file on their own, so the read never relies on an earlier answer. The name comes from
 * the path text alone, without touching the disk, and passes through the UTF-8 repair before it is
 * returned.
 */
#include "files/picked_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quillora {
namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::uint64_t> picked_file_size(const std::string& path) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::string, ReadRefusal> read_picked_file(const std::string& path, std::size_t limit) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return ReadRefusal::unreadable;
  struct stat st = {};
  // Asks the open descriptor, not the path, so the check holds for the very file read below even
  // if the path is replaced meanwhile.
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadRefusal::unreadable;
  std::string bytes;
  const std::size_t want = limit + 1;
  // The spare byte lets the read that finds the end run without growing the buffer: a 100-byte
  // file gets 101 bytes, fills 100, then reads 0. A reported size of 0 starts at 65536, still
  // capped by the bound.
  std::size_t capacity = std::min<std::size_t>(want, st.st_size > 0 ? std::size_t(st.st_size) + 1 : 65536);
  bytes.resize(capacity);
  std::size_t filled = 0;
  while (filled < want) {
    if (filled == bytes.size()) bytes.resize(std::min(want, bytes.size() * 2));
    const ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadRefusal::unreadable;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > limit) return ReadRefusal::too_large;
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> picked_file_name(std::string_view path) {
  // Components as a path library sees them: empty ones and inner "." vanish.
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(at, end - at);
    // A leading "." is kept so that "." alone is refused below, while "a/./b/" gives just "a" and
    // "b".
    if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  if (parts.empty() || parts.back() == "." || parts.back() == "..") return std::nullopt;
  return utf8_lossy(parts.back());
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      // The narrowed second byte rules out overlong forms after E0 and F0, surrogates after ED,
      // and values above U+10FFFF after F4.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    std::size_t taken = 1;
    bool valid = need > 0;
    for (std::size_t k = 0; valid && k < need; ++k) {
      if (i + taken >= s.size()) {
        valid = false;
        break;
      }
      const unsigned char c = byte(i + taken);
      const unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
      if (c < min || c > max) {
        valid = false;
        break;
      }
      ++taken;
    }
    if (valid) {
      out.append(s.substr(i, taken));
    } else {
      out += "\xEF\xBF\xBD";
    }
    // On failure this skips only the lead and the continuation bytes accepted so far; the
    // offending byte is examined afresh. E2 82 41 gives one U+FFFD, then "A".
    i += taken;
  }
  return out;
}

}  // namespace quillora
