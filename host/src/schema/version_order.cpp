/*
 * Extracts the digit runs of two version texts and compares them position by position, where the
 * first difference decides. Without numbers on either side, only identical texts pass.
 */
#include "schema/version_order.hpp"

#include <algorithm>
#include <limits>

namespace quillora::schema {

std::vector<std::uint64_t> version_numbers(std::string_view text) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      const auto digit = static_cast<std::uint64_t>(text[i] - '0');
      // Tested before multiplying, since unsigned arithmetic would wrap unnoticed. With a limit of
      // 255 and digit 6, 25 > 249 / 10 = 24 marks overflow; the loop still consumes the rest of
      // the run.
      if (value > (kMax - digit) / 10) overflow = true;
      if (!overflow) value = value * 10 + digit;
    }
    if (!overflow) numbers.push_back(value);
  }
  return numbers;
}

bool version_not_older(std::string_view fetched, std::string_view embedded) {
  const auto a = version_numbers(fetched);
  const auto b = version_numbers(embedded);
  if (a.empty() || b.empty()) return fetched == embedded;
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t x = i < a.size() ? a[i] : 0;
    const std::uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return true;
}

}  // namespace quillora::schema
