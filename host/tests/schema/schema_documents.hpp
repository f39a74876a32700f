#pragma once
// The compiled-in report schema as a JSON value, and small edits of it for the tables of
// documents that the acceptance rules must take or refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/parse.hpp"
#include "schema/embedded_schema.hpp"

namespace quillora::schema::testing {

using nlohmann::json;

inline json compiled_schema() {
  quillora::json::Document doc;
  EXPECT_TRUE(quillora::json::parse(report_schema_json(), doc));
  return std::move(doc.value);
}

// The element of `list` whose `key` member equals `id`. The names are views, not references:
// a reference returned from a call that bound a temporary text to a reference parameter is
// taken by GCC 13 and later for a dangling one.
inline json& find_in(json& list, std::string_view key, std::string_view id) {
  for (auto& e : list) {
    if (e.is_object() && e.value(key, std::string()) == id) return e;
  }
  ADD_FAILURE() << "no " << key << " " << id;
  static json none;
  return none;
}

inline json& field(json& doc, std::string_view key) { return find_in(doc["fields"], "key", key); }
inline json& report(json& doc, std::string_view kind) { return find_in(doc["reports"], "report_kind", kind); }
inline json& group(json& doc, std::string_view id) { return find_in(doc["groups"], "id", id); }
inline json& setting(json& doc, std::string_view key) {
  return find_in(doc["reference_settings"], "key", key);
}

using Edit = std::function<void(json&)>;

struct DocumentCase {
  std::string name;
  Edit edit;
  bool accepted;
};

}  // namespace quillora::schema::testing
