/*
 * Exposes the generated schema bytes as a string view without copying; the size comes separately,
 * so no terminating zero is needed.
 */
#include "schema/embedded_schema.hpp"

#include <cstddef>

namespace quillora::schema::generated {
extern const unsigned char report_schema_bytes[];
extern const std::size_t report_schema_size;
}  // namespace quillora::schema::generated

namespace quillora::schema {

std::string_view report_schema_json() {
  return {reinterpret_cast<const char*>(generated::report_schema_bytes), generated::report_schema_size};
}

}  // namespace quillora::schema
