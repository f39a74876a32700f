#include "json/parse.hpp"

#include <algorithm>

namespace quillora::json {

void DuplicateKeys::add(const json::object_t* object, std::string key) {
  auto& keys = by_object_[object];
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

bool DuplicateKeys::contains(const json& object, std::string_view key) const {
  if (by_object_.empty() || !object.is_object()) return false;
  const auto it = by_object_.find(&object.get_ref<const json::object_t&>());
  if (it == by_object_.end()) return false;
  return std::find(it->second.begin(), it->second.end(), key) != it->second.end();
}

void DuplicateKeys::forget(const json& discarded) {
  if (by_object_.empty() || !discarded.is_structured()) return;
  if (discarded.is_object()) by_object_.erase(&discarded.get_ref<const json::object_t&>());
  for (const auto& item : discarded) forget(item);
}

namespace {

// Builds the tree in place, like nlohmann's own DOM parser, and notes repeated keys.
class Builder final : public nlohmann::json_sax<json> {
 public:
  Builder(Document& doc, std::size_t max_depth) : doc_(doc), max_depth_(max_depth) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  // Only a text with a minus sign arrives here, so a zero is "-0": held as the floating-point
  // negative zero it denotes, never as the integer 0, so integer readers refuse it.
  bool number_integer(number_integer_t v) override { return v == 0 ? put(-0.0) : put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(json::value_t::object); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::value_t::array); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    auto& object = stack_.back()->get_ref<json::object_t&>();
    auto [it, inserted] = object.try_emplace(k);
    if (!inserted) {
      doc_.duplicates.add(&object, k);
      doc_.duplicates.forget(it->second);
      it->second = json();
    }
    slot_ = &it->second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  template <class V>
  json* place(V&& v) {
    if (stack_.empty()) {
      doc_.value = json(std::forward<V>(v));
      return &doc_.value;
    }
    json* parent = stack_.back();
    if (parent->is_array()) {
      auto& items = parent->get_ref<json::array_t&>();
      items.emplace_back(std::forward<V>(v));
      return &items.back();
    }
    *slot_ = json(std::forward<V>(v));
    return slot_;
  }
  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(json::value_t type) {
    if (stack_.size() >= max_depth_) return false;
    stack_.push_back(place(type));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Document& doc_;
  std::size_t max_depth_;
  std::vector<json*> stack_;
  json* slot_ = nullptr;
};

}  // namespace

bool parse(std::string_view text, Document& out, std::size_t max_depth) {
  // nlohmann skips a UTF-8 byte-order mark; a service reply with one is not plain JSON.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    return false;
  }
  // nlohmann's lexer takes a NUL byte for the end of the input and would accept what comes
  // before it; a raw NUL is never part of JSON text.
  if (text.find('\0') != std::string_view::npos) return false;
  Document doc;
  Builder builder(doc, max_depth);
  const bool ok = json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                  /*strict=*/true);
  if (!ok) return false;
  out = std::move(doc);
  return true;
}

}  // namespace quillora::json
