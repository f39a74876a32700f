/*
 * Splits a multipart/form-data body into parts and finds the boundary needed for the split.
 * multipart_boundary() takes the boundary from a Content-Type value, and parse_multipart() then
 * walks the body from delimiter to delimiter, parsing each part's headers and copying its content.
 * The boundary and a part's name and filename all come from the same parameter parser. A body that
 * breaks the format gives nullopt as a whole, not the parts read so far.
 */
#include "fake_service/multipart.hpp"

#include <utility>

#include "text.hpp"

namespace quillora::fake {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// `; name=value` pairs after a media type or disposition type. Quoted values lose their quotes;
// only \" and \\ are unescaped so that Windows paths and %-sequences stay verbatim.
Params parse_params(std::string_view s) {
  Params params;
  std::size_t i = 0;
  while (true) {
    i = skip_space(s, i);
    // Anything but a semicolon here ends the list, so stray text after a closing quote drops the
    // rest and keeps the pairs read so far.
    if (i >= s.size() || s[i] != ';') break;
    i = skip_space(s, i + 1);
    const std::size_t name_start = i;
    while (i < s.size() && s[i] != '=' && s[i] != ';') ++i;
    std::string name = text::lower(text::trim(s.substr(name_start, i - name_start)));
    std::string value;
    if (i < s.size() && s[i] == '=') {
      i = skip_space(s, i + 1);
      if (i < s.size() && s[i] == '"') {
        ++i;
        while (i < s.size() && s[i] != '"') {
          if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) ++i;
          value += s[i++];
        }
        if (i < s.size()) ++i;  // closing quote
      } else {
        const std::size_t value_start = i;
        while (i < s.size() && s[i] != ';') ++i;
        value = std::string(text::trim(s.substr(value_start, i - value_start)));
      }
    }
    // A nameless pair, as in ";;" or ";=x", is dropped; a name without "=" is kept with an empty
    // value.
    if (!name.empty()) params.emplace_back(std::move(name), std::move(value));
  }
  return params;
}

// Names are stored in lower case, so name must be too. The first duplicate wins, and the pointer
// is valid only as long as params.
const std::string* find_param(const Params& params, std::string_view name) {
  for (const auto& [key, value] : params)
    if (key == name) return &value;
  return nullptr;
}

std::optional<Headers> parse_part_headers(std::string_view block) {
  Headers headers;
  std::size_t pos = 0;
  while (pos < block.size()) {
    auto eol = block.find("\r\n", pos);
    if (eol == std::string_view::npos) eol = block.size();
    const auto line = block.substr(pos, eol - pos);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    headers.emplace_back(text::lower(text::trim(line.substr(0, colon))),
                         std::string(text::trim(line.substr(colon + 1))));
    // The last line has no CRLF, so this lands past the end and stops the loop.
    pos = eol + 2;
  }
  return headers;
}

void describe_part(Part& part) {
  for (const auto& [name, value] : part.headers) {
    // The first Content-Type is kept, whereas a later Content-Disposition overwrites name and file
    // name.
    if (name == "content-type" && !part.content_type) {
      part.content_type = value;
    } else if (name == "content-disposition") {
      const auto semi = value.find(';');
      const auto params =
          parse_params(semi == std::string::npos ? std::string_view{} : std::string_view(value).substr(semi));
      if (const auto* n = find_param(params, "name")) part.name = *n;
      if (const auto* f = find_param(params, "filename")) part.file_name = *f;
    }
  }
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  const auto semi = content_type.find(';');
  if (!text::iequals(text::trim(content_type.substr(0, semi)), "multipart/form-data")) return std::nullopt;
  if (semi == std::string_view::npos) return std::nullopt;
  const auto params = parse_params(content_type.substr(semi));
  const auto* boundary = find_param(params, "boundary");
  if (!boundary || boundary->empty()) return std::nullopt;
  return *boundary;
}

std::optional<std::vector<Part>> parse_multipart(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  // The CRLF before a delimiter belongs to the delimiter, so searching for both keeps that line
  // break out of the content.
  const std::string separator = "\r\n" + delimiter;

  std::size_t pos = 0;
  if (!body.starts_with(delimiter)) {  // skip a preamble
    pos = body.find(separator);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += 2;
  }

  std::vector<Part> parts;
  // At the top of each pass pos is at the delimiter's first dash. For boundary X, the body
  // "--X\r\n\r\nhi\r\n--X--" has its content at offsets 7 and 8, the next pass starts at 11, and
  // the "--" at 14 returns one part.
  while (true) {
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") return parts;  // closing delimiter; the epilogue is ignored

    // Transport padding (whitespace) may follow a delimiter before its line break.
    const auto eol = body.find("\r\n", pos);
    if (eol == std::string_view::npos || !text::trim(body.substr(pos, eol - pos)).empty())
      return std::nullopt;
    pos = eol + 2;

    std::size_t content_start = 0;
    Part part;
    // A part without headers starts with the blank line itself; the search for CRLF CRLF below
    // would run on into its content.
    if (body.substr(pos, 2) == "\r\n") {
      content_start = pos + 2;
    } else {
      const auto header_end = body.find("\r\n\r\n", pos);
      if (header_end == std::string_view::npos) return std::nullopt;
      auto headers = parse_part_headers(body.substr(pos, header_end - pos));
      if (!headers) return std::nullopt;
      part.headers = std::move(*headers);
      content_start = header_end + 4;
    }

    const auto next = body.find(separator, content_start);
    if (next == std::string_view::npos) return std::nullopt;
    part.content = std::string(body.substr(content_start, next - content_start));
    describe_part(part);
    parts.push_back(std::move(part));
    pos = next + 2;
  }
}

}  // namespace quillora::fake
