#pragma once
// WebKit's request of a private scheme, held (with a reference of its own) until finished.
#include <webkit2/webkit2.h>

#include "shell/backend/scheme_request.hpp"

namespace quillora::shell {

class GtkSchemeRequest final : public SchemeRequest {
 public:
  // `main_view`: the window "main"'s web view, or null.
  GtkSchemeRequest(WebKitURISchemeRequest* request, WebKitWebView* main_view);
  ~GtkSchemeRequest() override;
  GtkSchemeRequest(const GtkSchemeRequest&) = delete;
  GtkSchemeRequest& operator=(const GtkSchemeRequest&) = delete;

  std::string method() const override;
  std::string uri() const override;
  std::string path() const override;
  HeaderPairs headers() const override;
  std::optional<std::string> header(std::string_view name) const override;
  std::optional<std::string> body(std::size_t limit) override;
  bool from_main_view() const override { return from_main_view_; }
  void finish(SchemeResponse response) override;

 private:
  WebKitURISchemeRequest* request_;
  bool from_main_view_;
};

}  // namespace quillora::shell
