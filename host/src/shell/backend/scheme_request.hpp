#pragma once
// What a back end implements for the private schemes (shell/schemes/private_schemes.hpp
// names them): each request the web view makes of one, handed to `PrivateSchemes::serve`, and
// finished with the response it is given. The engine's request lives until it is finished.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::shell {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// What a finished request carries. The headers go on the response itself, Content-Type
// included: WebKit refuses scripts and style sheets under nosniff when the content type is
// only set apart from them.
struct SchemeResponse {
  std::uint16_t status = 200;
  HeaderPairs headers;
  std::shared_ptr<const std::string> body;  // shared and immutable; null is an empty body
};

// Main thread only, finishing included.
class SchemeRequest {
 public:
  virtual ~SchemeRequest() = default;
  virtual std::string method() const = 0;  // empty when the engine gives none
  virtual std::string uri() const = 0;
  virtual std::string path() const = 0;  // as requested, percent-encoded: "/index.html"
  // The request's headers as name/value pairs, in order; `header` matches the name in any case.
  virtual HeaderPairs headers() const = 0;
  virtual std::optional<std::string> header(std::string_view name) const = 0;
  // The body, at most `limit` bytes; nothing when it is longer or cannot be read.
  virtual std::optional<std::string> body(std::size_t limit) = 0;
  // Made by the window "main"'s web view (the only one that may call commands or read PDFs).
  virtual bool from_main_view() const = 0;
  // Once.
  virtual void finish(SchemeResponse response) = 0;
};

}  // namespace quillora::shell
