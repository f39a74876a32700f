#pragma once
// Reading a report record the way the report commands describe their argument errors: an
// object's members in the ascending order of their keys, the first bad one reported, and
// missing required fields only after every member was read, in declaration order. The array
// form reads the values in declaration order. A record opts in with
//   template <> struct json::Reader<MyInput> : json::KeyOrderReader<MyInput> {};
#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "json/read.hpp"

namespace quillora::json {

template <class T>
struct KeyOrderReader {
  static ReadError read(const json& v, T& out, const ReadContext& ctx) {
    T record{};
    ReadError err;
    if (v.is_object()) {
      err = from_object(v, record, ctx, Indices{});
    } else if (v.is_array()) {
      err = from_array(v, record, ctx, Indices{});
    } else {
      err = invalid_type(v, "struct " + std::string(RecordSpec<T>::name));
    }
    if (err) return err;
    out = std::move(record);
    return std::nullopt;
  }

 private:
  static constexpr auto kFields = RecordSpec<T>::fields();
  static constexpr std::size_t kCount = std::tuple_size_v<decltype(kFields)>;
  using Indices = std::make_index_sequence<kCount>;

  template <class M>
  static constexpr bool may_be_missing(const Field<T, M>& f) {
    return f.has_default || is_optional<M>::value;
  }

  template <std::size_t... I>
  static ReadError from_object(const json& object, T& record, const ReadContext& ctx,
                               std::index_sequence<I...>) {
    std::array<bool, kCount> seen{};
    ReadError err;
    // nlohmann keeps an object's members sorted by key.
    for (auto it = object.begin(); it != object.end() && !err; ++it) {
      const std::string& key = it.key();
      const auto member = [&](const auto& f, std::size_t index) {
        if (err || f.key != key) return;
        seen[index] = true;
        if (ctx.duplicates && ctx.duplicates->contains(object, f.key)) {
          err = "duplicate field `" + std::string(f.key) + "`";
          return;
        }
        using M = std::decay_t<decltype(record.*(f.member))>;
        err = Reader<M>::read(*it, record.*(f.member), ctx);
      };
      (member(std::get<I>(kFields), I), ...);
    }
    if (err) return err;
    const auto missing = [&](const auto& f, std::size_t index) {
      if (!err && !seen[index] && !may_be_missing(f)) err = "missing field `" + std::string(f.key) + "`";
    };
    (missing(std::get<I>(kFields), I), ...);
    return err;
  }

  template <std::size_t... I>
  static ReadError from_array(const json& array, T& record, const ReadContext& ctx,
                              std::index_sequence<I...>) {
    ReadError err;
    const auto element = [&](const auto& f, std::size_t index) {
      if (err) return;
      if (index >= array.size()) {
        if (f.has_default) return;
        err = "invalid length " + std::to_string(index) + ", expected struct " +
              std::string(RecordSpec<T>::name) + " with " + std::to_string(kCount) +
              (kCount == 1 ? " element" : " elements");
        return;
      }
      using M = std::decay_t<decltype(record.*(f.member))>;
      err = Reader<M>::read(array[index], record.*(f.member), ctx);
    };
    (element(std::get<I>(kFields), I), ...);
    if (!err && array.size() > kCount) {
      err = "invalid length " + std::to_string(array.size()) + ", expected fewer elements in array";
    }
    return err;
  }
};

}  // namespace quillora::json
