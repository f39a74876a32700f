#pragma once
// multipart/form-data bodies (RFC 7578), built in memory so a resend can build the same form
// again with a fresh boundary.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::http {

struct FormPart {
  std::string name;
  std::string content;
  std::optional<std::string> file_name;     // present for file parts
  std::optional<std::string> content_type;  // present for file parts
};

struct Form {
  std::string content_type;  // "multipart/form-data; boundary=..."
  std::string body;
};

// A media type such as "image/jpeg" or "text/plain; charset=utf-8".
bool is_valid_media_type(std::string_view text);

// Quotes and line breaks in names are percent-encoded (%22, %0D, %0A), so a picked file's
// name cannot end its header or add one.
std::string escape_disposition_value(std::string_view text);

Form build_form(const std::vector<FormPart>& parts);

}  // namespace quillora::http
