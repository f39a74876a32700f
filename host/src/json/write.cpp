#include "json/write.hpp"

namespace quillora::json {

// Texts that did not come from a parser (file names, say) may hold invalid UTF-8: replace it
// rather than fail, so writing never throws.
std::string write(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
std::string write(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace quillora::json
