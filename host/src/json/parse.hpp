#pragma once
// Strict JSON reading: exactly one value with only JSON white space around it, no byte-order
// mark, a nesting limit, and a record of keys that an object repeated (the value parsed last
// is kept), so that record readers can refuse a repeated key they know.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillora::json {

using nlohmann::json;
using nlohmann::ordered_json;

inline constexpr std::size_t kMaxDepth = 128;

class DuplicateKeys {
 public:
  void add(const json::object_t* object, std::string key);
  bool contains(const json& object, std::string_view key) const;
  // Drops what was noted of the objects inside a value about to be discarded: their storage
  // is freed, and a later object may be given the same address.
  void forget(const json& discarded);
  bool empty() const { return by_object_.empty(); }

 private:
  // Keyed by the object's storage, which stays put while its json value moves.
  std::unordered_map<const json::object_t*, std::vector<std::string>> by_object_;
};

// A parsed document. Move-only: a copy of `value` would not match `duplicates`.
struct Document {
  json value;
  DuplicateKeys duplicates;

  Document() = default;
  explicit Document(json v) : value(std::move(v)) {}
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
};

// Nothing on failure; the parser's own text is of no use to callers.
bool parse(std::string_view text, Document& out, std::size_t max_depth = kMaxDepth);

}  // namespace quillora::json
