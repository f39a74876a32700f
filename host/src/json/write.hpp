#pragma once
// Writing JSON. A value held as `json` goes out with its keys in ascending byte order; a record
// written through `to_ordered` keeps its declaration order. Compact, UTF-8 as it is.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/read.hpp"

namespace quillora::json {

std::string write(const json& value);
std::string write(const ordered_json& value);

template <class J, class T, class = void>
struct Writer {
  static J write(const T& v) { return J(v); }
};
template <class J>
struct Writer<J, Uuid> {
  static J write(const Uuid& v) { return J(v.to_string()); }
};
template <class J, class T>
struct Writer<J, std::optional<T>> {
  static J write(const std::optional<T>& v) { return v ? Writer<J, T>::write(*v) : J(nullptr); }
};
template <class J, class T>
struct Writer<J, std::vector<T>> {
  static J write(const std::vector<T>& v) {
    J out = J::array();
    for (const auto& item : v) out.push_back(Writer<J, T>::write(item));
    return out;
  }
};
template <class J, class T>
struct Writer<J, std::map<std::string, T>> {
  static J write(const std::map<std::string, T>& v) {
    J out = J::object();
    for (const auto& [key, item] : v) out[key] = Writer<J, T>::write(item);
    return out;
  }
};
template <class J>
struct Writer<J, json> {
  static J write(const json& v) {
    if constexpr (std::is_same_v<J, json>) {
      return v;
    } else {
      return J::parse(quillora::json::write(v));
    }
  }
};
// A record with `absent_left_out` set writes an absent optional member not at all, not as null.
template <class T, class = void>
struct leaves_absent_out : std::false_type {};
template <class T>
struct leaves_absent_out<T, std::enable_if_t<T::absent_left_out>> : std::true_type {};

template <class J, class T>
struct Writer<J, T, std::enable_if_t<is_record<T>::value>> {
  static J write(const T& record) {
    J out = J::object();
    std::apply([&](const auto&... f) { (put(out, f.key, record.*(f.member)), ...); },
               RecordSpec<T>::fields());
    return out;
  }

 private:
  template <class M>
  static void put(J& out, std::string_view key, const M& value) {
    if constexpr (leaves_absent_out<T>::value && is_optional<M>::value) {
      if (!value) return;
    }
    out[std::string(key)] = Writer<J, M>::write(value);
  }
};

// Absent optional values become null, unless the record leaves them out; keys sorted.
template <class T>
json to_value(const T& record) {
  return Writer<json, T>::write(record);
}

// Keys in declaration order; absent values as `to_value` writes them.
template <class T>
ordered_json to_ordered(const T& record) {
  return Writer<ordered_json, T>::write(record);
}

}  // namespace quillora::json
