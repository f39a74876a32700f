// Rules that tie a field's optional members to its input kind.
#include <cmath>
#include <limits>

#include "schema/blank.hpp"
#include "schema/schema_rules.hpp"

namespace quillora::schema {
namespace {

// An absent text passes; only a text that is present and blank fails.
bool present_and_not_blank(const std::optional<std::string>& text) { return !text || !is_blank(*text); }

bool option_values_distinct(const std::vector<OptionItem>& options) {
  return all_distinct(member_texts(options, &OptionItem::value));
}

// Ties digits and bounds to the input kind. A decimal must state both digit counts and have no
// integer bounds; other kinds must state neither count, and only an integer may have bounds, which
// may be equal.
bool fraction_digits_and_bounds(const Field& f) {
  if (f.input == FieldInputKind::decimal) {
    if (!f.max_fraction_digits || *f.max_fraction_digits > 6) return false;
    // Scaling up for display can use more digits: 2 stored digits with a scale of 1000 allow 2 + 3
    // = 5.
    const std::uint32_t allowed = std::uint32_t{*f.max_fraction_digits} + scale_digits(f.display_scale);
    if (!f.display_fraction_digits || *f.display_fraction_digits > allowed) return false;
    return !f.integer_bounds;
  }
  if (f.max_fraction_digits || f.display_fraction_digits) return false;
  if (f.integer_bounds) {
    return f.input == FieldInputKind::integer && f.integer_bounds->lower <= f.integer_bounds->upper;
  }
  return true;
}

// Only a JSON integer (no fraction, no exponent) within the signed 64-bit range.
bool is_i64_integer(const json::json& v) {
  // is_number_integer is also true for unsigned values, so those are left to the range test below:
  // 9223372036854775807 passes and one more fails.
  if (v.is_number_integer() && !v.is_number_unsigned()) return true;
  return v.is_number_unsigned() &&
         v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

bool field_passes(const Field& f, const KeySet& field_keys) {
  if (is_blank(f.key) || is_blank(f.label)) return false;
  if (!present_and_not_blank(f.unit) || !present_and_not_blank(f.help)) return false;
  if (!option_values_distinct(f.options)) return false;
  for (const auto& option : f.options) {
    if (is_blank(option.label)) return false;
  }
  // Fails when both sides agree: an options field without options, or any other kind that carries
  // some.
  if (f.options.empty() == (f.input == FieldInputKind::options)) return false;
  if (!fraction_digits_and_bounds(f)) return false;
  // The reason must belong to another field that exists, and that field may stand later in the
  // list.
  if (f.reason_for && (*f.reason_for == f.key || !field_keys.contains(*f.reason_for))) return false;
  if (f.display_unit && (f.input != FieldInputKind::decimal || is_blank(*f.display_unit))) return false;
  // A display unit may stand alone, but a scale needs a unit beside it.
  if (f.display_scale) {
    if (f.input != FieldInputKind::decimal || !f.display_unit) return false;
    if (!std::isfinite(*f.display_scale) || !(*f.display_scale > 0)) return false;
  }
  if (f.default_value && !is_i64_integer(*f.default_value)) return false;
  if (f.visible_when) {
    for (const auto& condition : *f.visible_when) {
      if (!condition.is_object()) return false;
    }
  }
  // The two labels come as a pair or not at all, and only on a boolean field.
  const bool has_true = f.boolean_true_label.has_value();
  const bool has_false = f.boolean_false_label.has_value();
  if (has_true || has_false) {
    if (!has_true || !has_false || f.input != FieldInputKind::boolean) return false;
    if (is_blank(*f.boolean_true_label) || is_blank(*f.boolean_false_label)) return false;
  }
  return true;
}

}  // namespace

// Gives the power of ten of a scale, or 0 when it is not one. For 1000 the logarithm is 3, so 3;
// for 500 it is about 2.699, too far from 3, so 0. The tolerance absorbs rounding in log10.
std::uint32_t scale_digits(std::optional<double> display_scale) {
  if (!display_scale || !std::isfinite(*display_scale) || *display_scale < 1) return 0;
  const double l = std::log10(*display_scale);
  const double r = std::nearbyint(l);
  if (std::fabs(l - r) >= 0.000001) return 0;
  return r > 255 ? 255 : static_cast<std::uint32_t>(r);
}

bool validate_schema_fields(const std::vector<Field>& fields, const KeySet& field_keys) {
  for (const auto& field : fields) {
    if (!field_passes(field, field_keys)) return false;
  }
  return true;
}

}  // namespace quillora::schema
