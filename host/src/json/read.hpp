#pragma once
// Typed reading of JSON values into the host's records, with the reader's own texts for a
// mismatch ("invalid type: string \"x\", expected a boolean", "missing field `id`", ...),
// which the command bridge passes on in its argument errors.
//
// A record declares its keys once:
//   struct PatientInput {
//     std::string full_name; std::optional<std::string> cpf;
//     static constexpr std::string_view record_name = "PatientInput";
//     static constexpr auto fields() {
//       return std::make_tuple(json::field("fullName", &PatientInput::full_name),
//                              json::field("cpf", &PatientInput::cpf));
//     }
//   };
// and is then read from an object or from an array (values in declaration order), and written
// with the same keys. An object's members are visited in the ascending order of their keys (as
// the parsed object holds them): unknown ones are skipped, a known one repeated is refused and
// the first bad value is reported; only then is the first missing required member named, in
// declaration order. Every record, whatever its subsystem, is read this one way.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/parse.hpp"
#include "util/member_pointer.hpp"
#include "util/uuid.hpp"

namespace quillora::json {

// A message built by appending its parts: once these readers are inlined, GCC 12 at -O3
// misreports `"text" + std::string(...)` as out of bounds (-Warray-bounds).
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

// serde's words for a value that did not match.
std::string describe(const json& value);
std::string invalid_type(const json& value, std::string_view expected);

struct ReadContext {
  const DuplicateKeys* duplicates = nullptr;
};
using ReadError = std::optional<std::string>;

template <class T, class = void>
struct Reader;

template <class T>
ReadError read(const json& value, T& out, const ReadContext& ctx = {}) {
  return Reader<T>::read(value, out, ctx);
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// ---- record declarations -------------------------------------------------------------

// How a declared member may be left out.
enum class Presence {
  required,   // in both forms; a std::optional member declared `nullable` takes null as nothing
  optional,   // a std::optional member: may be missing from an object, not from an array
  defaulted,  // may be missing from either form and then keeps the member's default
};

template <class T, class M>
struct Field {
  std::string_view key;
  MemberPointer<T, M> member;
  Presence presence;
};

// Required, or optional when the member is a std::optional.
template <class T, class M>
constexpr Field<T, M> field(std::string_view key, MemberPointer<T, M> member) {
  return {key, member, is_optional<M>::value ? Presence::optional : Presence::required};
}
template <class T, class M>
constexpr Field<T, M> field_with_default(std::string_view key, MemberPointer<T, M> member) {
  return {key, member, Presence::defaulted};
}
// The key must be there; null stands for nothing.
template <class T, class M>
constexpr Field<T, M> nullable(std::string_view key, MemberPointer<T, M> member) {
  static_assert(is_optional<M>::value, "a nullable member is a std::optional");
  return {key, member, Presence::required};
}

// An enumeration read from its variants' names ("name", or {"name": null}): specialise
// EnumNames<E> with `names`, an array of {name, value} pairs. Each value is written beside its
// name, so reordering E shifts nothing; enum_names_distinct checks the table where it is declared.
template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

template <class E>
struct EnumNames;

template <class E, class = void>
struct has_enum_names : std::false_type {};
template <class E>
struct has_enum_names<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};

// No name and no value twice: a pasted row would otherwise shadow or repeat another.
template <class E, std::size_t N>
constexpr bool enum_names_distinct(const std::array<EnumName<E>, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (names[i].name == names[j].name || names[i].value == names[j].value) return false;
  return true;
}

// A record's name and fields: declared inside the type (record_name, fields()) or, for types
// whose header should stay free of JSON, by specialising RecordSpec<T> where it is read.
template <class T, class = void>
struct RecordSpec;
template <class T>
struct RecordSpec<T, std::void_t<decltype(T::record_name), decltype(T::fields())>> {
  static constexpr std::string_view name = T::record_name;
  static constexpr auto fields() { return T::fields(); }
};

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(RecordSpec<T>::fields())>> : std::true_type {};

// ---- scalar readers ------------------------------------------------------------------

template <>
struct Reader<std::string> {
  static ReadError read(const json& v, std::string& out, const ReadContext&) {
    if (!v.is_string()) return invalid_type(v, "a string");
    out = v.get_ref<const std::string&>();
    return std::nullopt;
  }
};

template <>
struct Reader<bool> {
  static ReadError read(const json& v, bool& out, const ReadContext&) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    out = v.get<bool>();
    return std::nullopt;
  }
};

std::string_view integer_name(bool is_signed, int bits);
std::string integer_out_of_range(const json& v, std::string_view expected);

// Integers only from JSON integers: 3600.0 and 1e3 are floats and refused.
template <class I>
struct Reader<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static ReadError read(const json& v, I& out, const ReadContext&) {
    const auto name = integer_name(std::is_signed_v<I>, int(sizeof(I) * 8));
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return integer_out_of_range(v, name);
      out = static_cast<I>(u);
      return std::nullopt;
    }
    if (v.is_number_integer()) {
      const auto s = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<I>) {
        if (s < 0) return integer_out_of_range(v, name);
        if (static_cast<std::uint64_t>(s) > std::numeric_limits<I>::max())
          return integer_out_of_range(v, name);
      } else {
        if (s < std::numeric_limits<I>::min() || s > std::numeric_limits<I>::max())
          return integer_out_of_range(v, name);
      }
      out = static_cast<I>(s);
      return std::nullopt;
    }
    return invalid_type(v, name);
  }
};

template <>
struct Reader<double> {
  static ReadError read(const json& v, double& out, const ReadContext&) {
    if (!v.is_number()) return invalid_type(v, "f64");
    out = v.get<double>();
    return std::nullopt;
  }
};

template <>
struct Reader<Uuid> {
  static ReadError read(const json& v, Uuid& out, const ReadContext&);
};

// Any JSON value, passed on as it is.
template <>
struct Reader<json> {
  static ReadError read(const json& v, json& out, const ReadContext&) {
    out = v;
    return std::nullopt;
  }
};

template <class E>
struct Reader<E, std::enable_if_t<std::is_enum_v<E> && has_enum_names<E>::value>> {
  static ReadError read(const json& v, E& out, const ReadContext&) {
    const std::string* name = nullptr;
    if (v.is_string()) {
      name = &v.get_ref<const std::string&>();
    } else if (v.is_object()) {
      if (v.size() != 1)
        return joined({"invalid value: map with ", std::to_string(v.size()), " entries, expected an enum"});
      name = &v.begin().key();
    } else {
      return invalid_type(v, "an enum");
    }
    for (const EnumName<E>& entry : EnumNames<E>::names) {
      if (*name != entry.name) continue;
      if (v.is_object() && !v.begin()->is_null()) return invalid_type(*v.begin(), "unit variant");
      out = entry.value;
      return std::nullopt;
    }
    return joined({"unknown variant `", *name, "`"});
  }
};

template <class T>
struct Reader<std::optional<T>> {
  static ReadError read(const json& v, std::optional<T>& out, const ReadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return std::nullopt;
    }
    T inner{};
    if (auto err = Reader<T>::read(v, inner, ctx)) return err;
    out = std::move(inner);
    return std::nullopt;
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static ReadError read(const json& v, std::vector<T>& out, const ReadContext& ctx) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> items;
    items.reserve(v.size());
    for (const auto& element : v) {
      T item{};
      if (auto err = Reader<T>::read(element, item, ctx)) return err;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
  }
};

template <class T>
struct Reader<std::map<std::string, T>> {
  static ReadError read(const json& v, std::map<std::string, T>& out, const ReadContext& ctx) {
    if (!v.is_object()) return invalid_type(v, "a map");
    std::map<std::string, T> items;
    for (const auto& [key, element] : v.items()) {
      T item{};
      if (auto err = Reader<T>::read(element, item, ctx)) return err;
      items.emplace(key, std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
  }
};

// ---- records -------------------------------------------------------------------------

template <class T>
struct Reader<T, std::enable_if_t<is_record<T>::value>> {
  static ReadError read(const json& v, T& out, const ReadContext& ctx) {
    T record{};
    ReadError err;
    if (v.is_object()) {
      err = from_object(v, record, ctx, Indices{});
    } else if (v.is_array()) {
      err = from_array(v, record, ctx, Indices{});
    } else {
      err = invalid_type(v, joined({"struct ", RecordSpec<T>::name}));
    }
    if (err) return err;
    out = std::move(record);
    return std::nullopt;
  }

 private:
  static constexpr auto kFields = RecordSpec<T>::fields();
  static constexpr std::size_t kCount = std::tuple_size_v<decltype(kFields)>;
  using Indices = std::make_index_sequence<kCount>;

  template <std::size_t... I>
  static ReadError from_object(const json& object, T& record, const ReadContext& ctx,
                               std::index_sequence<I...>) {
    std::array<bool, kCount> seen{};
    ReadError err;
    // The parsed object holds its members sorted by key.
    for (auto it = object.begin(); it != object.end() && !err; ++it) {
      const std::string& key = it.key();
      const auto member = [&](const auto& f, std::size_t index) {
        if (err || seen[index] || f.key != key) return;
        seen[index] = true;
        if (ctx.duplicates && ctx.duplicates->contains(object, f.key)) {
          err = joined({"duplicate field `", f.key, "`"});
          return;
        }
        using M = std::decay_t<decltype(record.*(f.member))>;
        err = Reader<M>::read(*it, record.*(f.member), ctx);
      };
      (member(std::get<I>(kFields), I), ...);
    }
    if (err) return err;
    const auto missing = [&](const auto& f, std::size_t index) {
      if (!err && !seen[index] && f.presence == Presence::required)
        err = joined({"missing field `", f.key, "`"});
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
        if (f.presence == Presence::defaulted) return;
        err = joined({"invalid length ", std::to_string(index), ", expected struct ", RecordSpec<T>::name,
                      " with ", std::to_string(kCount), kCount == 1 ? " element" : " elements"});
        return;
      }
      using M = std::decay_t<decltype(record.*(f.member))>;
      err = Reader<M>::read(array[index], record.*(f.member), ctx);
    };
    (element(std::get<I>(kFields), I), ...);
    if (!err && array.size() > kCount) {
      err = joined({"invalid length ", std::to_string(array.size()), ", expected fewer elements in array"});
    }
    return err;
  }
};

// Reads a whole document as a record (duplicate keys checked).
template <class T>
ReadError read_document(const Document& doc, T& out) {
  return read(doc.value, out, ReadContext{&doc.duplicates});
}

}  // namespace quillora::json
