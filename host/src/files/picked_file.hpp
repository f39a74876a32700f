#pragma once
// Reading a file the physician picked: its size (links followed), its bytes up to a bound,
// and its name as UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillora {

std::optional<std::uint64_t> picked_file_size(const std::string& path);

enum class ReadRefusal { unreadable, too_large };

// Reads at most limit + 1 bytes, so a file that grew after its size was asked for is refused
// rather than read whole.
Result<std::string, ReadRefusal> read_picked_file(const std::string& path, std::size_t limit);

// The last component of the path as UTF-8, invalid sequences replaced by U+FFFD; nothing for
// a path without one ("/", "a/..").
std::optional<std::string> picked_file_name(std::string_view path);

// Every maximal invalid UTF-8 subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quillora
