/*
 * Builds simple JSON and text replies, looks up request headers, and derives a request's path,
 * query and parts from its target, headers and body.
 */
#include <utility>

#include "fake_service/multipart.hpp"
#include "fake_service/server.hpp"
#include "request_build.hpp"

namespace quillora::fake {

// The comparison is exact, so lower_name must be lower case; the first duplicate wins.
const std::string* Request::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return &value;
  return nullptr;
}

Reply Reply::json(int status, std::string body) { return text(status, std::move(body), "application/json"); }

Reply Reply::text(int status, std::string body, std::string content_type) {
  Reply reply;
  reply.status = status;
  reply.headers.emplace_back("content-type", std::move(content_type));
  reply.body = std::move(body);
  return reply;
}

void complete_request(Request& request) {
  const auto question = request.target.find('?');
  // "/a?b=1" gives "/a" and "b=1"; without a question mark substr takes the whole target.
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos ? std::string{} : request.target.substr(question + 1);

  if (const auto* type = request.header("content-type")) {
    if (const auto boundary = multipart_boundary(*type)) {
      // A malformed body leaves parts untouched, and the request still reaches its handler.
      if (auto parts = parse_multipart(request.body, *boundary)) request.parts = std::move(*parts);
    }
  }
}

}  // namespace quillora::fake
