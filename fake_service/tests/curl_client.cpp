/*
 * Sends an HttpCall through a libcurl easy handle and gathers the reply in an HttpResult, which
 * the callbacks fill while curl_easy_perform runs. The handle lives as long as its CurlClient, so
 * later calls can reuse a connection, yet the options are reset and set anew each time. A failed
 * transfer is reported in the result's code and not thrown, so check the code before relying on
 * the status.
 */
#include "curl_client.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace quillora::fake::testing {
namespace {

// Runs the global setup once per process, before the first handle exists, even when several
// threads construct clients.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// May run several times for one body, hence the append. Returning any other count would make
// libcurl abort the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<HttpResult*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& result = *static_cast<HttpResult*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    result.status_lines.emplace_back(line);
    result.headers.clear();  // a new response begins (after a 100 Continue, say)
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // Repeated headers are all kept. The blank line that closes a header block has no colon and
    // never gets here.
    result.headers.emplace_back(lower(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeFree {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

// Compares exactly, so the argument must be lower-case. Gives the first match, as a pointer into
// this result's own list.
const std::string* HttpResult::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers)
    if (name == lower_name) return &value;
  return nullptr;
}

CurlClient::CurlClient() {
  init_curl_once();
  easy_ = curl_easy_init();
  if (!easy_) throw std::runtime_error("curl_easy_init failed");
}

CurlClient::~CurlClient() { curl_easy_cleanup(easy_); }

HttpResult CurlClient::perform(const HttpCall& call) {
  curl_easy_reset(easy_);  // keeps the connection cache
  HttpResult result;
  curl_easy_setopt(easy_, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, call.timeout_ms);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &result);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &result);

  std::unique_ptr<curl_slist, SlistFree> headers;
  for (const auto& header : call.headers) {
    // On failure the old list is untouched and still owned. On success the old head is released
    // before the reset, because the returned head is usually the same pointer and must not be
    // freed.
    curl_slist* next = curl_slist_append(headers.get(), header.c_str());
    if (!next) throw std::runtime_error("curl_slist_append failed");
    static_cast<void>(headers.release());
    headers.reset(next);
  }
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeFree> mime;
  if (!call.form.empty()) {
    mime.reset(curl_mime_init(easy_));
    for (const auto& field : call.form) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, field.name.c_str());
      curl_mime_data(part, field.data.data(), field.data.size());
      if (field.file_name) curl_mime_filename(part, field.file_name->c_str());
      if (field.content_type) curl_mime_type(part, field.content_type->c_str());
    }
    curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime.get());
  } else if (call.body) {
    // The explicit size lets a body contain NUL bytes. POSTFIELDS is not copied, so `call` must
    // stay alive until the transfer ends.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, call.body->data());
  }
  // curl already picks GET or POST by itself, so the verb is overridden only when it differs. HEAD
  // needs NOBODY, or curl would wait for a body that never comes.
  const bool has_body = call.body || !call.form.empty();
  if (call.method == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (!call.method.empty() && call.method != (has_body ? "POST" : "GET")) {
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  }

  curl_blob ca{};
  if (call.ca_pem) {
    ca.data = const_cast<char*>(call.ca_pem->data());
    ca.len = call.ca_pem->size();
    ca.flags = CURL_BLOB_COPY;
    curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &ca);
  }

  const auto start = std::chrono::steady_clock::now();
  result.code = curl_easy_perform(easy_);
  result.elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &result.status);
  // The list and the form are freed on return while the handle lives on, so it must not keep
  // pointers to them.
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(easy_, CURLOPT_MIMEPOST, nullptr);
  return result;
}

HttpResult fetch(const HttpCall& call) {
  CurlClient client;
  return client.perform(call);
}

}  // namespace quillora::fake::testing
