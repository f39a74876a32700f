/*
 * Starting from a command's name, answer_breaks finds its declared type and lets a Checker walk
 * type and JSON value together, down through lists, records and union cases. Each mismatch becomes
 * a line of path and reason, and the walk goes on to the remaining fields and items, so one run
 * can report several. Commands, records and fields sit in flat tables joined by name and searched
 * in order.
 */
#pragma once
// Holds a command's real answer against the record its declaration names: every key the
// record names, each value of its declared kind. The page checks the same answer with the
// record written from the same declaration, so a key the host spells otherwise fails here
// before a physician sees a refused answer. An answer the host makes itself names no other
// key either; one passed on from the service may, where its record keeps or drops them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/declared_answers.hpp"

namespace quillora::test_support {

namespace answer_shape_detail {

// Compares whole entries of a '|'-separated list: in "ab|c", "c" matches and "a" does not. The
// last entry has no bar, so the return on npos must come before remove_prefix: npos + 1 wraps to 0
// and the loop would never end.
inline bool listed(std::string_view texts, std::string_view text) {
  while (true) {
    const auto bar = texts.find('|');
    if (texts.substr(0, bar) == text) return true;
    if (bar == std::string_view::npos) return false;
    texts.remove_prefix(bar + 1);
  }
}

// An empty entry is a prefix of every text, so the caller tests for an empty list before asking.
inline bool starts_with_one_of(std::string_view prefixes, std::string_view text) {
  while (true) {
    const auto bar = prefixes.find('|');
    if (text.starts_with(prefixes.substr(0, bar))) return true;
    if (bar == std::string_view::npos) return false;
    prefixes.remove_prefix(bar + 1);
  }
}

// A null result is no error: it tells type() to treat the name as a plain kind.
inline const AnswerRecord* record_named(std::string_view name) {
  for (const auto& record : kAnswerRecords) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

class Checker {
 public:
  explicit Checker(bool exact_keys) : exact_keys_(exact_keys) {}
  std::vector<std::string> breaks;

  // Suffixes are peeled from the right, so their order matters: "text[]?" is a list or null, while
  // "text?[]" is a list whose items may be null. The path grows with the descent, as in
  // "command.items[2].id".
  void type(std::string_view type, const nlohmann::json& value, const std::string& at) {
    if (type.ends_with('?')) {
      if (value.is_null()) return;
      type.remove_suffix(1);
    }
    if (type.ends_with("[]")) {
      if (!value.is_array()) return broken(at, "is not a list");
      type.remove_suffix(2);
      for (std::size_t i = 0; i < value.size(); ++i)
        this->type(type, value[i], at + "[" + std::to_string(i) + "]");
      return;
    }
    // Records are looked up before kinds, so a record's name would win over a kind of the same
    // name.
    if (const AnswerRecord* record = record_named(type)) return this->record(*record, value, at);
    if (!kind(type, value)) broken(at, "is not a " + std::string(type));
  }

 private:
  bool exact_keys_;

  void broken(const std::string& at, const std::string& what) { breaks.push_back(at + " " + what); }

  static bool kind(std::string_view kind, const nlohmann::json& value) {
    // These four differ in the declaration only; here each is held just to being a JSON string.
    if (kind == "text" || kind == "uuid" || kind == "iso_date" || kind == "date_time")
      return value.is_string();
    if (kind == "non_empty_text") return value.is_string() && !value.get<std::string>().empty();
    // A number parsed as 3.0 is a float and fails here, while "number" takes both 3 and 3.0.
    if (kind == "integer") return value.is_number_integer();
    if (kind == "number") return value.is_number();
    if (kind == "bool") return value.is_boolean();
    if (kind == "null") return value.is_null();
    if (kind == "json") return true;
    if (kind == "json_map") return value.is_object();
    if (kind == "text_map") {
      return value.is_object() &&
             std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); });
    }
    // An unknown kind counts as a mismatch, so a misspelled type in a declaration shows up instead
    // of passing.
    return false;
  }

  void record(const AnswerRecord& record, const nlohmann::json& value, const std::string& at) {
    // This form is accepted whatever the value is.
    if (record.form == "from") return;
    if (record.form == "enum") {
      if (!value.is_string() || !listed(record.detail, value.get<std::string>()))
        broken(at, "is none of its texts");
      return;
    }
    // The joined string is a temporary that lives until the call returns, which is long enough for
    // the view type() takes.
    if (record.form == "list") return type(std::string(record.detail) + "[]", value, at);
    if (!value.is_object()) return broken(at, "is not a " + std::string(record.name));
    // Stays empty unless the record is a union; then it views the tag inside the value itself,
    // without a copy.
    std::string_view when;
    if (record.form == "union") {
      const auto by = value.find(record.by);
      if (by == value.end() || !by->is_string()) return broken(at, "names no " + std::string(record.by));
      when = by->get_ref<const std::string&>();
      // A tag counts as a case only when at least one field row of this record carries it.
      const bool is_case = std::any_of(
          kAnswerFields.begin(), kAnswerFields.end(),
          [&](const AnswerField& field) { return field.record == record.name && field.when == when; });
      if (!is_case) return broken(at, "is no case of " + std::string(record.name));
    }
    std::vector<std::string_view> named;
    // The tag key is checked above, not as a field row, so it has to be named here or the search
    // for undeclared keys would report it.
    if (!record.by.empty()) named.push_back(record.by);
    for (const auto& field : kAnswerFields) {
      // Rows with an empty `when` belong to every case; the others only to the case the tag chose.
      if (field.record != record.name || (!field.when.empty() && field.when != when)) continue;
      named.push_back(field.key);
      this->field(field, value, at + "." + std::string(field.key));
    }
    // Extra keys pass only when the caller asked for the page's view and the record does not
    // refuse them.
    if (!exact_keys_ && record.unknown_keys != "refused") return;
    for (const auto& [key, item] : value.items()) {
      if (std::find(named.begin(), named.end(), key) == named.end())
        broken(at + "." + key, "is not declared");
    }
  }

  void field(const AnswerField& field, const nlohmann::json& object, const std::string& at) {
    const auto found = object.find(field.key);
    if (found == object.end()) {
      if (!field.may_be_absent) broken(at, "is missing");
      return;
    }
    // The count shows whether type() found a break in this field or anything below it. After one,
    // or for an accepted null, the text checks must be skipped, since get<std::string>() throws on
    // a value that is no string.
    const std::size_t before = breaks.size();
    type(field.type, *found, at);
    if (breaks.size() != before || found->is_null()) return;
    // Both text limits presume a field whose type admits strings only.
    if (!field.one_of.empty() && !listed(field.one_of, found->get<std::string>()))
      broken(at, "is none of its texts");
    if (!field.prefixes.empty() && !starts_with_one_of(field.prefixes, found->get<std::string>())) {
      broken(at, "starts with none of its prefixes");
    }
    if (found->is_number_integer()) {
      const auto number = found->get<std::int64_t>();
      // Bounds are inclusive and each is optional: with min 1 and max 5, 5 passes and 6 breaks.
      if ((field.min && number < *field.min) || (field.max && number > *field.max))
        broken(at, "is out of bounds");
    }
  }
};

}  // namespace answer_shape_detail

// `exact` reports every undeclared key; `as_the_page` leaves that to each record's own
// unknown_keys.
enum class AnswerKeys { exact, as_the_page };

inline bool declares_answer(std::string_view command) {
  return std::any_of(kDeclaredAnswers.begin(), kDeclaredAnswers.end(),
                     [command](const DeclaredAnswer& declared) { return declared.command == command; });
}

/** What in `answer` differs from the answer `command` declares (empty when nothing does). */
inline std::vector<std::string> answer_breaks(std::string_view command, const nlohmann::json& answer,
                                              AnswerKeys keys = AnswerKeys::exact) {
  for (const auto& declared : kDeclaredAnswers) {
    if (declared.command != command) continue;
    // No breaks here means that nothing was compared.
    if (declared.type == "unchecked") return {};
    answer_shape_detail::Checker checker(keys == AnswerKeys::exact);
    // The command's name is the root of every path in the result.
    checker.type(declared.type, answer, std::string(command));
    return checker.breaks;
  }
  // A command without a declaration is itself a break, so a mistyped name cannot pass as a
  // matching answer.
  return {std::string(command) + " declares no answer"};
}

}  // namespace quillora::test_support
