#pragma once
// Whether a schema document fetched from the service is answered instead of the compiled-in
// one: it must read as a schema, not be older, keep every compiled-in report kind, pass every
// structural rule and the front end's document rules. True or false only, never a reason.
#include "json/parse.hpp"

namespace quillora::schema {

bool accept_network_schema(const json::json& fetched, const json::json& embedded);

}  // namespace quillora::schema
