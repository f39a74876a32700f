/*
 * Checks media types and builds multipart/form-data bodies, keeping no state between calls. The
 * check cuts each accepted piece from the front of its view, so what remains is what is still
 * unread. The builder joins the parts in order under a boundary drawn anew for each call, escaping
 * names and file names while content goes in byte for byte.
 */
#include "http/multipart.hpp"

#include <cctype>

#include "util/uuid.hpp"

namespace quillora::http {
namespace {

bool is_token_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  static constexpr std::string_view separators = "()<>@,;:\\\"/[]?={}";
  return separators.find(c) == std::string_view::npos;
}

std::size_t token_length(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_token_char(text[n])) ++n;
  return n;
}

void skip_spaces(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

}  // namespace

bool is_valid_media_type(std::string_view text) {
  std::size_t n = token_length(text);
  if (n == 0 || n >= text.size() || text[n] != '/') return false;
  text.remove_prefix(n + 1);
  n = token_length(text);
  if (n == 0) return false;
  text.remove_prefix(n);
  // Each round takes one parameter: "; charset=utf-8" is cut down to nothing and accepted on the
  // next round. A trailing ";" is refused, since a name must follow it.
  for (;;) {
    skip_spaces(text);
    if (text.empty()) return true;
    if (text.front() != ';') return false;
    text.remove_prefix(1);
    skip_spaces(text);
    n = token_length(text);
    if (n == 0 || n >= text.size() || text[n] != '=') return false;
    text.remove_prefix(n + 1);
    if (!text.empty() && text.front() == '"') {
      text.remove_prefix(1);
      bool closed = false;
      while (!text.empty()) {
        const char c = text.front();
        text.remove_prefix(1);
        // The escaped character is dropped along with its backslash, so \" does not close the
        // string.
        if (c == '\\' && !text.empty()) {
          text.remove_prefix(1);
        } else if (c == '"') {
          closed = true;
          break;
        } else if (c == '\r' || c == '\n') {
          return false;
        }
      }
      if (!closed) return false;
    } else {
      n = token_length(text);
      if (n == 0) return false;
      text.remove_prefix(n);
    }
  }
}

std::string escape_disposition_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "%22"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

Form build_form(const std::vector<FormPart>& parts) {
  const std::string random = Uuid::random_v4().to_string();
  std::string boundary = "quillora-";
  // Without its dashes the UUID leaves 32 hex digits, so the boundary has 41 characters, within
  // the 70 that multipart allows.
  for (char c : random) {
    if (c != '-') boundary.push_back(c);
  }
  std::size_t size = 0;
  // 160 is an allowance for a part's header lines; longer names only make the string grow.
  for (const auto& p : parts) size += p.content.size() + 160;
  Form form;
  form.content_type = "multipart/form-data; boundary=" + boundary;
  form.body.reserve(size + boundary.size() + 8);
  for (const auto& p : parts) {
    form.body += "--" + boundary + "\r\n";
    form.body += "Content-Disposition: form-data; name=\"" + escape_disposition_value(p.name) + "\"";
    if (p.file_name) form.body += "; filename=\"" + escape_disposition_value(*p.file_name) + "\"";
    form.body += "\r\n";
    if (p.content_type) form.body += "Content-Type: " + *p.content_type + "\r\n";
    form.body += "\r\n";
    form.body += p.content;
    // This line break belongs to the next delimiter, not to the content.
    form.body += "\r\n";
  }
  form.body += "--" + boundary + "--\r\n";
  return form;
}

}  // namespace quillora::http
