#pragma once
// Schema versions compare by the runs of ASCII digits in their text, not by the text itself:
// "2026-09-03.10" is newer than "2026-09-03.9", and "2026-09-03" equals "2026.09.03.0".
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora::schema {

// One number per run of ASCII digits; a run above 2^64 - 1 is dropped.
std::vector<std::uint64_t> version_numbers(std::string_view text);

// Missing positions count as 0. A side without any number is not older only when both texts
// are identical.
bool version_not_older(std::string_view fetched, std::string_view embedded);

}  // namespace quillora::schema
