#pragma once
// The compiled-in report schema: the bytes of ui/public/report-schema.json, embedded when the
// host is built. No file or network is read for it.
#include <string_view>

namespace quillora::schema {

std::string_view report_schema_json();

}  // namespace quillora::schema
