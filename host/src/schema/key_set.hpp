#pragma once
// Sets of identifier texts of one SchemaContract, compared byte for byte. A set holds views
// into the contract's texts and must not outlive it.
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "util/member_pointer.hpp"

namespace quillora::schema {

using KeySet = std::unordered_set<std::string_view>;

bool all_distinct(const std::vector<std::string>& texts);

// Every text that `member` lists in any of `records`.
template <class Record>
KeySet referenced_keys(const std::vector<Record>& records,
                       MemberPointer<Record, std::vector<std::string>> member) {
  KeySet set;
  for (const auto& record : records) {
    for (const auto& text : record.*member) set.insert(text);
  }
  return set;
}

// The texts that `member` holds, one per record (ids, keys, option values).
template <class Record>
std::vector<std::string_view> member_texts(const std::vector<Record>& records,
                                           MemberPointer<Record, std::string> member) {
  std::vector<std::string_view> texts;
  texts.reserve(records.size());
  for (const auto& record : records) texts.push_back(record.*member);
  return texts;
}

bool all_distinct(const std::vector<std::string_view>& texts);
KeySet key_set(const std::vector<std::string_view>& texts);
KeySet map_key_set(const std::map<std::string, std::string>& map);
bool set_equals(const KeySet& a, const KeySet& b);
bool all_in_set(const std::vector<std::string>& texts, const KeySet& set);

}  // namespace quillora::schema
