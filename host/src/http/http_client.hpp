#pragma once
// The host's one HTTP client: libcurl easy handles kept for reuse, each with the connections it
// made, sharing the TLS sessions and DNS answers, so a request mostly reuses a connection to
// the service that an earlier one opened.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quillora::http {

using Milliseconds = std::chrono::milliseconds;

struct Header {
  std::string name;
  std::string value;
};

enum class Method { Get, Post, Put, Delete };
std::string_view method_name(Method method);

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;
  std::optional<std::string> body;            // sent as it is; a POST without one sends no body
  std::optional<Milliseconds> total_timeout;  // replaces the client's total for this request
  std::optional<std::size_t> body_limit;      // reading stops past this many body bytes
  // In place of body_limit when the reply's status is not 2xx (an error body is read only to
  // find the service's error in it, however large the file a success would bring).
  std::optional<std::size_t> error_body_limit;
};

enum class BodyState {
  complete,   // read to its end
  failed,     // the connection broke or a time-out expired after the headers had arrived
  too_large,  // longer than the request's limit for its status (announced or read)
};

struct Response {
  int status = 0;
  std::vector<Header> headers;  // names in lower case, in the order received
  std::string body;
  BodyState body_state = BodyState::complete;

  // The first header of that (lower-case) name.
  const std::string* header(std::string_view lower_name) const;
};

// Why no reply was obtained. Callers map every kind to "network_error", with a message that
// says which: the network, the proxy, or the service's certificate.
enum class TransportError {
  invalid_request,
  connect,  // no network, no name, nothing listening
  tls,      // the TLS handshake failed, not on the certificate
  timeout,
  other,
  proxy_refused,      // the proxy could not be reached or would not open the tunnel
  proxy_login,        // the proxy asks for credentials (407)
  certificate,        // the service's certificate was refused
  certificate_clock,  // refused because its validity does not hold the computer's clock
};

struct Settings {
  std::string user_agent;
  Milliseconds connect_timeout{60'000};
  Milliseconds read_timeout{60'000};  // longest wait for the next bytes of a reply
  Milliseconds total_timeout{180'000};
  // Idle easy handles kept, each with the one connection it used last (past that a finished
  // handle is closed): at least the number of task threads, or reuse collapses.
  long idle_handles = 64;
  // A kept connection idle longer than this is not used again: one kept across a change of
  // network the monitor did not see would hold a call up to the read limit.
  std::chrono::seconds idle_connection_age{30};
  std::string extra_ca_pem;  // tests only: trust this CA as well
};

class Client {
 public:
  static Result<std::shared_ptr<Client>, std::string> create(Settings settings);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Blocks until the reply's body has been read (or given up on). Thread-safe.
  Result<Response, TransportError> perform(const Request& request) const;

  const Settings& settings() const;

  // Closes every kept connection: the idle ones now, those of calls under way as they end.
  void drop_connections() const;

  struct Impl;

 private:
  explicit Client(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Nothing when the libcurl in use takes the pre-request callback (libcurl 7.80.0 and newer),
// which holds every request but a GET to one sending; otherwise why not, naming its version.
// Without the callback libcurl would send any request again on a fresh connection, so
// Client::create refuses to build a client then.
std::optional<std::string> resend_guard_refusal();

// A header value that would end the header line or smuggle another is refused before sending.
bool is_valid_header_value(std::string_view value);

}  // namespace quillora::http
