#include "http/http_client.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include <cstdlib>
#include <mutex>

#include "http/proxy_route.hpp"

namespace quillora::http {

std::string_view method_name(Method method) {
  switch (method) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Delete: return "DELETE";
  }
  return "GET";
}

const std::string* Response::header(std::string_view lower_name) const {
  for (const auto& h : headers) {
    if (h.name == lower_name) return &h.value;
  }
  return nullptr;
}

bool is_valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
  });
}

// Every easy handle keeps its own connections between transfers (curl_easy_reset leaves them
// be), and a handle serves one transfer at a time: libcurl does not support a connection cache
// shared by concurrent threads. Only the DNS and TLS session caches are shared, which libcurl
// supports behind the locks below. Idle handles are taken last in, first out, so a call
// mostly finds the connection the previous one left warm.
struct Client::Impl {
  Settings settings;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  mutable std::mutex pool_lock;
  mutable std::vector<CURL*> idle;  // easy handles kept for reuse, each with its connections
  // Counts the drops of every kept connection; a handle taken before the last one is not kept.
  mutable std::uint64_t generation = 0;

  ~Impl() {
    for (CURL* easy : idle) curl_easy_cleanup(easy);
    if (share) curl_share_cleanup(share);
  }

  struct Taken {
    CURL* easy = nullptr;
    std::uint64_t generation = 0;
  };
  Taken acquire() const {
    {
      std::lock_guard lock(pool_lock);
      if (!idle.empty()) {
        CURL* easy = idle.back();
        idle.pop_back();
        curl_easy_reset(easy);
        return {easy, generation};
      }
    }
    std::lock_guard lock(pool_lock);
    return {curl_easy_init(), generation};
  }
  void release(const Taken& taken) const {
    {
      std::lock_guard lock(pool_lock);
      if (taken.generation == generation &&
          idle.size() < static_cast<std::size_t>(std::max(settings.idle_handles, 0L))) {
        idle.push_back(taken.easy);
        return;
      }
    }
    curl_easy_cleanup(taken.easy);  // closes its connections
  }
  void drop() const {
    std::vector<CURL*> dropped;
    {
      std::lock_guard lock(pool_lock);
      ++generation;
      dropped.swap(idle);
    }
    for (CURL* easy : dropped) curl_easy_cleanup(easy);
  }
};

namespace {

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Client::Impl*>(user)->share_locks[static_cast<std::size_t>(data)].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<Client::Impl*>(user)->share_locks[static_cast<std::size_t>(data)].unlock();
}

using Clock = std::chrono::steady_clock;

struct Transfer {
  const Request* request = nullptr;
  Milliseconds read_timeout{};
  Response response;
  bool headers_done = false;
  bool too_large = false;
  bool read_timed_out = false;
  Clock::time_point last_activity = Clock::now();
  curl_off_t seen_down = 0;
  curl_off_t seen_up = 0;
  int sends = 0;  // times libcurl was about to send this request
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The limit of the reply being read, by its status.
std::optional<std::size_t> body_limit_of(const Transfer& t) {
  const bool success = t.response.status >= 200 && t.response.status <= 299;
  if (!success && t.request->error_body_limit) return t.request->error_body_limit;
  return t.request->body_limit;
}

bool announced_too_large(const Transfer& t) {
  const auto limit = body_limit_of(t);
  if (!limit) return false;
  const std::string* length = t.response.header("content-length");
  if (!length) return false;
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), value);
  return ec == std::errc() && end == length->data() + length->size() && value > *limit;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_activity = Clock::now();
  std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {  // a new status line (after 1xx, or a fresh response)
    t.response.headers.clear();
    t.headers_done = false;
    const auto space = line.find(' ');
    int status = 0;
    if (space != std::string_view::npos) {
      std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    }
    t.response.status = status;
    return n;
  }
  if (trim(line).empty()) {
    if (t.response.status >= 200) {
      t.headers_done = true;
      if (announced_too_large(t)) {
        t.too_large = true;
        return 0;  // stop before reading a body we would refuse anyway
      }
    }
    return n;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    t.response.headers.push_back(
        {lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_activity = Clock::now();
  const auto limit = body_limit_of(t);
  if (limit && t.response.body.size() + n > *limit) {
    t.too_large = true;
    return 0;
  }
  t.response.body.append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& t = *static_cast<Transfer*>(user);
  const auto now = Clock::now();
  if (down != t.seen_down || up != t.seen_up) {
    t.seen_down = down;
    t.seen_up = up;
    t.last_activity = now;
    return 0;
  }
  // curl's own low-speed check averages over a window and fires seconds late; this one holds.
  if (now - t.last_activity > t.read_timeout) {
    t.read_timed_out = true;
    return 1;
  }
  return 0;
}

// libcurl sends a request once more on a fresh connection when a reused one ended without a
// byte of reply. The service may have acted on the first (a patient created, a report issued),
// so only a GET may go twice; anything else fails as a reply that never came.
int on_before_send(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  ++t.sends;
  return t.sends > 1 && t.request->method != Method::Get ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// Where a request goes: the parts of its URL the route and the certificate's name depend on.
struct Target {
  std::string scheme;
  std::string host;  // without brackets for an IPv6 literal
  std::string port;
};

std::optional<Target> target_of(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return std::nullopt;
  std::optional<Target> target;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      std::string name(host);
      if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
      target = Target{lower(scheme), std::move(name), port};
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parsed);
  return target;
}

bool is_ip_literal(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// libcurl matches the host against the certificate's common name when it has no DNS name
// in its subjectAltName; RFC 9525 no longer does. OpenSSL's own check, asked to look at the
// subjectAltName alone, refuses such a certificate while the chain is verified, before a byte
// of the request leaves.
CURLcode names_in_alt_name_only(CURL*, void* ssl_ctx, void* user) {
  const auto& host = *static_cast<const std::string*>(user);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(ssl_ctx));
  X509_VERIFY_PARAM_set_hostflags(param,
                                  X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  const int set = is_ip_literal(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                      : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  return set == 1 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// The proxy's answer to the tunnel, when it refused one.
std::optional<TransportError> proxy_refusal(long connect_code) {
  if (connect_code == 0 || (connect_code >= 200 && connect_code <= 299)) return std::nullopt;
  return connect_code == 407 ? TransportError::proxy_login : TransportError::proxy_refused;
}

TransportError classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return TransportError::timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return TransportError::connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return TransportError::tls;
    case CURLE_URL_MALFORMAT: return TransportError::invalid_request;
    default: return TransportError::other;
  }
}

}  // namespace

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::~Client() = default;

const Settings& Client::settings() const { return impl_->settings; }

void Client::drop_connections() const { impl_->drop(); }

std::optional<std::string> resend_guard_refusal() {
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) return std::string("curl_global_init failed");
  CURL* probe = curl_easy_init();
  if (!probe) return std::string("curl_easy_init failed");
  const CURLcode taken = curl_easy_setopt(probe, CURLOPT_PREREQFUNCTION, on_before_send);
  curl_easy_cleanup(probe);
  if (taken == CURLE_OK) return std::nullopt;
  return std::string("libcurl ") + curl_version_info(CURLVERSION_NOW)->version +
         " does not take CURLOPT_PREREQFUNCTION (" + curl_easy_strerror(taken) +
         "), so it could send a request twice; libcurl 7.80.0 or newer is needed";
}

Result<std::shared_ptr<Client>, std::string> Client::create(Settings settings) {
  if (auto refused = resend_guard_refusal()) return Failure{std::move(*refused)};
  auto impl = std::make_unique<Impl>();
  impl->settings = std::move(settings);
  impl->share = curl_share_init();
  if (!impl->share) return Failure{std::string("curl_share_init failed")};
  curl_share_setopt(impl->share, CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(impl->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  curl_share_setopt(impl->share, CURLSHOPT_USERDATA, impl.get());
  curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return std::shared_ptr<Client>(new Client(std::move(impl)));
}

Result<Response, TransportError> Client::perform(const Request& request) const {
  for (const auto& h : request.headers) {
    if (!is_valid_header_value(h.value) || !is_valid_header_value(h.name)) {
      return Failure{TransportError::invalid_request};
    }
  }
  auto target = target_of(request.url);
  if (!target) return Failure{TransportError::invalid_request};
  const std::string proxy = proxy_for(target->scheme, target->host, target->port);
  const Impl::Taken taken = impl_->acquire();
  CURL* easy = taken.easy;
  if (!easy) return Failure{TransportError::other};
  const Settings& s = impl_->settings;

  Transfer t;
  t.request = &request;
  t.read_timeout = s.read_timeout;
  // Set first and checked: without it any method might go twice, so nothing is sent.
  if (curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, on_before_send) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t) != CURLE_OK) {
    impl_->release(taken);
    return Failure{TransportError::other};
  }

  curl_slist* headers = nullptr;
  bool has_content_type = false;
  for (const auto& h : request.headers) {
    if (lower(h.name) == "content-type") has_content_type = true;
    headers = curl_slist_append(headers, (h.name + ": " + h.value).c_str());
  }
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for uploads
  // A POST without a body of its own must not claim a form type.
  if (!has_content_type) headers = curl_slist_append(headers, "Content-Type:");

  curl_easy_setopt(easy, CURLOPT_SHARE, impl_->share);
  // A handle talks to the one service: the connection it used last is all it keeps.
  curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_USERAGENT, s.user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(s.idle_connection_age.count()));
  // The route dictation takes too; empty is a direct connection, whatever the environment says.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  // The proxy's reply to the tunnel is not the service's: it never reaches the header callback,
  // and its status is read apart.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // The store OpenSSL's defaults name, which dictation's socket reads too.
  if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
    curl_easy_setopt(easy, CURLOPT_CAINFO, file);
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) curl_easy_setopt(easy, CURLOPT_CAPATH, dir);
  // A TLS proxy would take the same callback for its own handshake, and its name is not the service's.
  if (target->scheme == "https" && !proxy.starts_with("https://")) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, names_in_alt_name_only);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &target->host);
  }
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(request.total_timeout.value_or(s.total_timeout).count()));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  if (!s.extra_ca_pem.empty()) {
    curl_blob blob{const_cast<char*>(s.extra_ca_pem.data()), s.extra_ca_pem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  }

  const bool wants_body = request.body.has_value() || request.method == Method::Post;
  if (wants_body) {
    const std::string empty;
    const std::string& body = request.body ? *request.body : empty;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
  }
  if (request.method != Method::Get && request.method != Method::Post) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(method_name(request.method)).c_str());
  } else if (request.method == Method::Get && !wants_body) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(easy);
  long connect_code = 0;
  long verify_result = X509_V_OK;
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connect_code);
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify_result);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  impl_->release(taken);

  if (t.headers_done) {
    if (code == CURLE_OK) {
      t.response.body_state = BodyState::complete;
    } else {
      t.response.body_state = t.too_large ? BodyState::too_large : BodyState::failed;
    }
    return std::move(t.response);
  }
  if (const auto refused = proxy_refusal(connect_code)) return Failure{*refused};
  if (t.read_timed_out) return Failure{TransportError::timeout};
  if (code == CURLE_PEER_FAILED_VERIFICATION) {
    const bool clock =
        verify_result == X509_V_ERR_CERT_HAS_EXPIRED || verify_result == X509_V_ERR_CERT_NOT_YET_VALID;
    return Failure{clock ? TransportError::certificate_clock : TransportError::certificate};
  }
  // Through a proxy the only connection made is the proxy's.
  if (!proxy.empty() && (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY))
    return Failure{TransportError::proxy_refused};
  return Failure{classify(code)};
}

}  // namespace quillora::http
