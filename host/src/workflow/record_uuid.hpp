#pragma once
// A UUID member of a report record. It reads like the bare UUID but answers in the report
// records' own words ("a formatted UUID string", "UUID parsing failed: ..."), and writes the
// lower-case hyphenated form.
#include <string>
#include <string_view>

#include "json/write.hpp"
#include "util/uuid.hpp"

namespace quillora {

struct RecordUuid {
  Uuid value;
  bool operator==(const RecordUuid&) const = default;
};

// Why a text is not a UUID, for the argument error; `text` is one that Uuid::parse refused.
std::string uuid_failure_reason(std::string_view text);

}  // namespace quillora

namespace quillora::json {

template <>
struct Reader<RecordUuid> {
  static ReadError read(const json& v, RecordUuid& out, const ReadContext&);
};

template <class J>
struct Writer<J, RecordUuid> {
  static J write(const RecordUuid& v) { return J(v.value.to_string()); }
};

}  // namespace quillora::json
