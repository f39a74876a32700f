// A thin libcurl easy-API client for the tests, independent of the host's own HTTP client.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_service/server.hpp"

namespace quillora::fake::testing {

struct FormField {
  std::string name;
  std::string data;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
};

struct HttpCall {
  std::string method;  // empty: GET, or POST when there is a body
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::optional<std::string> body;
  std::vector<FormField> form;  // sent as multipart/form-data when not empty
  long timeout_ms = 5000;
  std::optional<std::string> ca_pem;
};

struct HttpResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::vector<std::string> status_lines;  // every status line seen, interim ones included
  Headers headers;                        // of the last response, names lower-case, in order
  std::string body;
  std::chrono::milliseconds elapsed{0};
  const std::string* header(std::string_view lower_name) const;
};

// Keeps its connection between calls, like a real client would.
class CurlClient {
 public:
  CurlClient();
  ~CurlClient();
  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;

  HttpResult perform(const HttpCall& call);

 private:
  CURL* easy_;
};

// One call on a fresh connection.
HttpResult fetch(const HttpCall& call);

}  // namespace quillora::fake::testing
