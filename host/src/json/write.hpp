#pragma once
// Writing JSON. A value held as `json` goes out with its keys in ascending byte order; a record
// written through `to_ordered` keeps its declaration order. Compact, UTF-8 as it is.
#include <map>
#include <optional>
#include <string>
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
template <class J, class T>
struct Writer<J, T, std::enable_if_t<is_record<T>::value>> {
  static J write(const T& record) {
    J out = J::object();
    std::apply(
        [&](const auto&... f) {
          ((out[std::string(f.key)] =
                Writer<J, std::decay_t<decltype(record.*(f.member))>>::write(record.*(f.member))),
           ...);
        },
        RecordSpec<T>::fields());
    return out;
  }
};

// Absent optional values become null; keys sorted.
template <class T>
json to_value(const T& record) {
  return Writer<json, T>::write(record);
}

// Keys in declaration order.
template <class T>
ordered_json to_ordered(const T& record) {
  return Writer<ordered_json, T>::write(record);
}

}  // namespace quillora::json
