/*
 * Wraps the embedded byte array as a view without copying it; the separate size makes a
 * terminating zero unnecessary.
 */
#include <cstddef>
#include <string_view>

#include "dictation/ws_connection.hpp"

namespace quillora {
namespace generated {
extern const unsigned char web_roots_bytes[];
extern const std::size_t web_roots_size;
}  // namespace generated

std::string_view web_root_certificates() {
  return {reinterpret_cast<const char*>(generated::web_roots_bytes), generated::web_roots_size};
}

}  // namespace quillora
