/*
 * Supplies the set operations behind the schema rules, with hash lookups in place of repeated list
 * scans.
 */
#include "schema/key_set.hpp"

namespace quillora::schema {
namespace {

template <class Texts>
bool distinct(const Texts& texts) {
  if (texts.empty()) return true;
  KeySet set;
  set.reserve(texts.size());
  // Repeats collapse on insertion: a, b, a leaves 2 entries for 3 texts, so the sizes differ.
  for (const auto& text : texts) set.insert(text);
  return set.size() == texts.size();
}

}  // namespace

bool all_distinct(const std::vector<std::string>& texts) { return distinct(texts); }
bool all_distinct(const std::vector<std::string_view>& texts) { return distinct(texts); }

KeySet key_set(const std::vector<std::string_view>& texts) {
  // The last argument is the initial bucket count, which avoids rehashing while filling.
  return KeySet(texts.begin(), texts.end(), texts.size());
}

KeySet map_key_set(const std::map<std::string, std::string>& map) {
  KeySet set;
  set.reserve(map.size());
  for (const auto& [key, value] : map) set.insert(key);
  return set;
}

bool set_equals(const KeySet& a, const KeySet& b) {
  // With equal sizes and no repeats in a set, containment one way proves equality.
  if (a.size() != b.size()) return false;
  for (const auto& text : a) {
    if (!b.contains(text)) return false;
  }
  return true;
}

bool all_in_set(const std::vector<std::string>& texts, const KeySet& set) {
  // An empty list passes against any set, so callers that need an entry test for it themselves.
  if (texts.empty()) return true;
  if (set.empty()) return false;
  for (const auto& text : texts) {
    if (!set.contains(text)) return false;
  }
  return true;
}

}  // namespace quillora::schema
