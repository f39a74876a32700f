/*
 * Writes the text that precedes a reply's body: status line, headers and blank line. The caller of
 * reply_head() sends the body and asks reply_may_have_body() too, so the declared length and the
 * bytes sent follow the same rule.
 */
#include "reply_wire.hpp"

#include <string_view>

#include "text.hpp"

namespace quillora::fake {
namespace {

std::string_view reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // An unlisted status still gets a phrase, so 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
  }
}

// Handlers may spell a header in any case, so names are compared without regard to it.
bool has_header(const Reply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers)
    if (text::iequals(key, name)) return true;
  return false;
}

}  // namespace

std::string reply_head(const Reply& reply) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
  head += reason(reply.status);
  head += "\r\n";
  for (const auto& [name, value] : reply.headers) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  // The length is that of the full body, even when the caller sends less of it, as for HEAD or a
  // stall. A 200 with body "abc" gets "content-length: 3"; an empty one gets 0, which tells a
  // keep-alive client not to wait.
  if (!has_header(reply, "content-length") && reply_may_have_body(reply.status))
    head += "content-length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "\r\n";
  return head;
}

bool reply_may_have_body(int status) {
  return !((status >= 100 && status < 200) || status == 204 || status == 304);
}

}  // namespace quillora::fake
