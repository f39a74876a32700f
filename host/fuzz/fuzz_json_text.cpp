// Any bytes as JSON text (a command's arguments, a service reply): the strict reader must
// accept exactly the documents within its nesting limit, and what it writes must read back
// as the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_json_depth.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace {

using quillora::fuzz::depth_of;
using quillora::fuzz::text_depth_of;
using quillora::json::Document;
using quillora::json::json;

bool parses(std::string_view text, std::size_t max_depth) {
  Document doc;
  return quillora::json::parse(text, doc, max_depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Document doc;
  const bool ok = quillora::json::parse(text, doc);
  if (!ok) {
    // A refusal that a higher limit lifts must be one of depth.
    Document deeper;
    if (quillora::json::parse(text, deeper, quillora::json::kMaxDepth + 64) &&
        text_depth_of(text) <= quillora::json::kMaxDepth) {
      __builtin_trap();
    }
    return 0;
  }
  if (text.starts_with("\xEF\xBB\xBF")) __builtin_trap();
  // The limit counts every level of the text, the outermost included, and nothing else; the
  // value kept is as deep, or shallower where a repeated key discarded a deeper one.
  const std::size_t depth = text_depth_of(text);
  if (depth > quillora::json::kMaxDepth || depth_of(doc.value) > depth ||
      (doc.duplicates.empty() && depth_of(doc.value) != depth)) {
    __builtin_trap();
  }
  if (!parses(text, depth) || (depth > 0 && parses(text, depth - 1))) __builtin_trap();

  const std::string written = quillora::json::write(doc.value);
  Document again;
  if (!quillora::json::parse(written, again, depth) || again.value != doc.value ||
      !again.duplicates.empty() || quillora::json::write(again.value) != written) {
    __builtin_trap();
  }
  return 0;
}
