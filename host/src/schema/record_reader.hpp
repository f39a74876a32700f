/*
 * Turns parsed JSON into typed records, choosing the reader at compile time from the target type.
 * read_value hands a record to read_record, which goes through its members with read_member, and
 * that calls read_value again, so nesting follows the types. An empty Error means success, and the
 * first message ends the whole read. Records and vectors are built in a local and moved out only
 * when complete, so a failed read leaves their target as it was.
 */
#pragma once
// The one reader behind every schema record: each record declares a table of its members
// (key, member pointer, presence) and the reader walks it for the object and the array form.
// Included only by schema_reader.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/read.hpp"
#include "schema/schema_records.hpp"

namespace quillora::schema::reading {

using json::invalid_type;
using Json = json::json;
using Error = std::optional<std::string>;

// required: present and not null; nullable: present, null = absent; optional: may be missing.
enum class Presence { required, nullable, optional };

template <class T, class M>
struct Member {
  std::string_view key;
  M T::*ptr;
  // Consulted only for keys missing from the object form, where required and nullable act alike.
  // Whether a null is taken depends on M being a std::optional.
  Presence presence;
};

template <class T, class M>
constexpr Member<T, M> required(std::string_view key, M T::*ptr) {
  return {key, ptr, Presence::required};
}
template <class T, class M>
constexpr Member<T, M> nullable(std::string_view key, M T::*ptr) {
  return {key, ptr, Presence::nullable};
}
template <class T, class M>
constexpr Member<T, M> optional(std::string_view key, M T::*ptr) {
  return {key, ptr, Presence::optional};
}

// Specialised per record: `name` and `members()`.
template <class T>
struct Table;

// Specialised per enumeration: the variants' JSON names in declaration order.
template <class E>
struct Variants;

template <class X>
struct is_vector : std::false_type {};
template <class X>
struct is_vector<std::vector<X>> : std::true_type {};
template <class X>
struct is_optional : std::false_type {};
template <class X>
struct is_optional<std::optional<X>> : std::true_type {};

// Declared ahead because read_member calls it before its definition, and it in turn leads back to
// read_record.
template <class X>
Error read_value(const Json& v, X& out);

// Accepts a variant as a plain string or as an object with one entry, so "x" and {"x": null} read
// the same.
template <class E>
Error read_enum(const Json& v, E& out) {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1)
      return "invalid value: map with " + std::to_string(v.size()) + " entries, expected an enum";
    name = &v.begin().key();
  } else {
    return invalid_type(v, "an enum");
  }
  // The position in names is cast straight to the enumeration, so its values must run from 0
  // without gaps. Reordering one side alone would silently map names to wrong values.
  const auto& names = Variants<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (*name != names[i]) continue;
    // No variant carries data, so the object form must hold null.
    if (v.is_object() && !v.begin()->is_null()) return invalid_type(*v.begin(), "unit variant");
    out = static_cast<E>(i);
    return std::nullopt;
  }
  return "unknown variant `" + *name + "`";
}

inline Error read_bounds(const Json& v, IntegerBounds& out) {
  if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
  if (v.size() != 2)
    return "invalid length " + std::to_string(v.size()) + ", expected a tuple of size 2";
  // Both numbers go to a local pair first, so out is not left half written when the second one
  // fails.
  std::int64_t pair[2] = {0, 0};
  for (std::size_t i = 0; i < 2; ++i) {
    if (auto err = json::read(v[i], pair[i])) return err;
  }
  out = {pair[0], pair[1]};
  return std::nullopt;
}

template <class T, class M>
Error read_member(const Json& v, const Member<T, M>& m, T& record) {
  M& slot = record.*(m.ptr);
  // Null clears an optional slot. For any other type the null goes on to that type's reader, which
  // decides.
  if constexpr (is_optional<M>::value) {
    if (v.is_null()) {
      slot.reset();
      return std::nullopt;
    }
    typename M::value_type inner{};
    if (auto err = read_value(v, inner)) return err;
    slot = std::move(inner);
    return std::nullopt;
  } else {
    return read_value(v, slot);
  }
}

template <class T>
Error read_record(const Json& v, T& out) {
  // Being constexpr, the table gives its member count at compile time, which sizes the seen array.
  constexpr auto members = Table<T>::members();
  constexpr std::size_t count = std::tuple_size_v<decltype(members)>;
  T record{};
  Error err;
  if (v.is_object()) {
    std::array<bool, count> seen{};
    // Keys come in ascending order; each is matched against the table, unknown ones skipped.
    for (auto it = v.begin(); it != v.end() && !err; ++it) {
      const std::string& key = it.key();
      std::size_t index = 0;
      // The fold over || stops at the first entry whose key matches. index++ runs before the
      // comparison, hence index - 1 for the current entry. The trailing true ends the scan even
      // after a failed read, and the outer loop then stops on err.
      std::apply(
          [&](const auto&... m) {
            (void)(... || (index++, m.key == key && (seen[index - 1] = true,
                                                     err = read_member(*it, m, record), true)));
          },
          members);
    }
    // An error in a value that is present is reported ahead of any missing field.
    if (err) return err;
    std::size_t index = 0;
    // Names the first missing member in table order. A missing optional one is passed over and
    // keeps the value from T{}.
    std::apply(
        [&](const auto&... m) {
          (void)(... || (index++, !seen[index - 1] && m.presence != Presence::optional &&
                                      (err = "missing field `" + std::string(m.key) + "`", true)));
        },
        members);
  } else if (v.is_array()) {
    // The array form goes by position, so presence plays no part: a table of 3 members refuses an
    // array of 2, even if the third is optional. A successful read yields false and lets the fold
    // go on to the next member.
    std::size_t index = 0;
    std::apply(
        [&](const auto&... m) {
          (void)(... ||
                 (index < v.size() ? (err = read_member(v[index++], m, record), bool(err))
                                   : (err = "invalid length " + std::to_string(v.size()) +
                                            ", expected struct " + std::string(Table<T>::name) +
                                            " with " + std::to_string(count) + " elements",
                                      true)));
        },
        members);
    // Surplus elements are refused, although the object form skips unknown keys.
    if (!err && v.size() > count) {
      err = "invalid length " + std::to_string(v.size()) + ", expected fewer elements in array";
    }
  } else {
    err = invalid_type(v, "struct " + std::string(Table<T>::name));
  }
  if (err) return err;
  out = std::move(record);
  return std::nullopt;
}

template <class X>
Error read_value(const Json& v, X& out) {
  // The order matters: IntegerBounds and Json are class types and must be picked out before the
  // last branch, which takes whatever is left as a record. A type without a Table specialisation
  // fails to compile there.
  if constexpr (std::is_same_v<X, std::string> || std::is_same_v<X, bool> ||
                std::is_same_v<X, std::uint8_t> || std::is_same_v<X, double> ||
                std::is_same_v<X, std::map<std::string, std::string>>) {
    return json::read(v, out);
  } else if constexpr (std::is_same_v<X, Json>) {
    out = v;
    return std::nullopt;
  } else if constexpr (std::is_same_v<X, IntegerBounds>) {
    return read_bounds(v, out);
  } else if constexpr (std::is_enum_v<X>) {
    return read_enum(v, out);
  } else if constexpr (is_vector<X>::value) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    // Elements are collected separately, so one bad element discards the whole list.
    X items;
    items.reserve(v.size());
    for (const auto& element : v) {
      typename X::value_type item{};
      if (auto err = read_value(element, item)) return err;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
  } else {
    return read_record(v, out);
  }
}

}  // namespace quillora::schema::reading
