/*
 * Wraps one WebKit scheme request so that code outside GTK can read it and answer it with plain
 * C++ values. The readers copy what WebKit holds into strings, turning null into an empty or
 * missing value, and finish() passes the response back. The object's own reference keeps the
 * request alive between the scheme callback and a later answer.
 */
#include "shell/gtk/gtk_scheme_request.hpp"

namespace quillora::shell {
namespace {

void release_bytes(gpointer holder) { delete static_cast<std::shared_ptr<const std::string>*>(holder); }

std::string text_or_empty(const char* text) { return text ? text : ""; }

}  // namespace

GtkSchemeRequest::GtkSchemeRequest(WebKitURISchemeRequest* request, WebKitWebView* main_view)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
      from_main_view_(main_view && webkit_uri_scheme_request_get_web_view(request) == main_view) {}

GtkSchemeRequest::~GtkSchemeRequest() { g_object_unref(request_); }

std::string GtkSchemeRequest::method() const {
  return text_or_empty(webkit_uri_scheme_request_get_http_method(request_));
}

std::string GtkSchemeRequest::uri() const {
  return text_or_empty(webkit_uri_scheme_request_get_uri(request_));
}

std::string GtkSchemeRequest::path() const {
  return text_or_empty(webkit_uri_scheme_request_get_path(request_));
}

HeaderPairs GtkSchemeRequest::headers() const {
  HeaderPairs out;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request_);
  if (!headers) return out;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char *name = nullptr, *value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) out.emplace_back(name, value);
  return out;
}

std::optional<std::string> GtkSchemeRequest::header(std::string_view name) const {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request_);
  if (!headers) return std::nullopt;
  // The lookup ignores case. The name is copied because a string_view need not end in a null
  // character.
  const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// No stream gives an empty body, while a read error or a body over `limit` gives nullopt. With a
// limit of 20000, a first read of 16384 and a second of 3616 reach it exactly and pass; one byte
// more is refused before it is appended.
std::optional<std::string> GtkSchemeRequest::body(std::size_t limit) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request_);
  std::string body;
  if (!stream) return body;
  char buffer[16384];
  bool ok = true;
  while (true) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream, buffer, sizeof buffer, &read, nullptr, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    if (body.size() + read > limit) {
      ok = false;
      break;
    }
    body.append(buffer, read);
    // read_all fills the buffer unless the stream ends, so a short read is the last one.
    if (read < sizeof buffer) break;
  }
  g_object_unref(stream);
  if (!ok) return std::nullopt;
  return body;
}

void GtkSchemeRequest::finish(SchemeResponse response) {
  std::shared_ptr<const std::string> body = std::move(response.body);
  if (!body) body = std::make_shared<const std::string>();
  // The bytes point straight into the shared string, without a copy. The holder on the heap keeps
  // that string alive until GLib drops the last reference to the bytes and calls release_bytes,
  // which may be well after finish() returns.
  auto* holder = new std::shared_ptr<const std::string>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func((*holder)->data(), (*holder)->size(), release_bytes, holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* engine_response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(engine_response, response.status, nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    // WebKit takes the content type separately from the header list, so it is set in both places.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(engine_response, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(engine_response, soup_headers);  // takes them over
  webkit_uri_scheme_request_finish_with_response(request_, engine_response);
  g_object_unref(engine_response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace quillora::shell
