#pragma once
// Reads a parsed report-schema document into SchemaContract with the JSON layer's record
// reader (an object's members in key order, an array's in declaration order); a failure
// anywhere fails the whole document with a message that nobody shows.
#include <string>

#include "schema/schema_records.hpp"
#include "util/result.hpp"

namespace quillora::schema {

using ReadFailure = std::string;

Result<SchemaContract, ReadFailure> read_schema_contract(const json::json& value);

// One record or enumeration on its own; instantiated for every type of schema_records.hpp.
template <class T>
std::optional<ReadFailure> read_schema_value(const json::json& value, T& out);

}  // namespace quillora::schema
