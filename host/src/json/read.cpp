/*
 * Turns a JSON value that did not fit into the text the typed readers report, and reads UUIDs from
 * strings. The message builders share one rendering of the offending value and append what was
 * expected: "invalid type" when the JSON kind is wrong, "invalid value" when the kind fits but the
 * content does not.
 */
#include "json/read.hpp"

#include <cmath>
#include <cstdio>

namespace quillora::json {

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    // A float must not look like an integer here: 3600.0 shows as `3600.0`. A non-finite number
    // dumps as null, so it gets no suffix.
    case json::value_t::number_float: {
      const double d = v.get<double>();
      std::string text = json(d).dump();
      if (std::isfinite(d) && text.find_first_of(".eE") == std::string::npos) text += ".0";
      return "floating point `" + text + "`";
    }
    // dump() adds the quotes and escapes; invalid UTF-8 is replaced, as the default handler would
    // throw.
    case json::value_t::string: return "string " + v.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const json& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

std::string_view integer_name(bool is_signed, int bits) {
  switch (bits) {
    case 8: return is_signed ? "i8" : "u8";
    case 16: return is_signed ? "i16" : "u16";
    case 32: return is_signed ? "i32" : "u32";
    default: return is_signed ? "i64" : "u64";
  }
}

std::string integer_out_of_range(const json& v, std::string_view expected) {
  return "invalid value: " + describe(v) + ", expected " + std::string(expected);
}

// `out` is assigned only after a successful parse, so a refusal leaves it untouched.
ReadError Reader<Uuid>::read(const json& v, Uuid& out, const ReadContext&) {
  if (!v.is_string()) return invalid_type(v, "a UUID string");
  const auto parsed = Uuid::parse(v.get_ref<const std::string&>());
  if (!parsed) return "invalid value: " + describe(v) + ", expected a UUID string";
  out = *parsed;
  return std::nullopt;
}

}  // namespace quillora::json
