/*
 * Prepares a dictation session and hands it to the session loop. The builder context is written
 * out and measured first, then the API is asked for "me", the token and the endpoint, from which
 * the socket's address and authorization are made. Once the socket is open, the builder context
 * goes out as the first message, and only then does the loop take over. A failure on the way
 * returns its error without starting the loop.
 */
#include "dictation/dictation_session.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <nlohmann/json.hpp>

#include "api/unreachable_service.hpp"
#include "dictation/dictation_events.hpp"
#include "json/write.hpp"

namespace quillora {

// Splits the endpoint into what the connection needs; nullopt when it does not parse or names no
// host. With port 8443, path /a and query b=1, the port also goes into host_header and the target
// is /a?b=1. A fragment is left out.
std::optional<WsAddress> dictation_address(std::string_view endpoint_url) {
  const auto parsed = boost::urls::parse_uri(endpoint_url);
  if (!parsed || !parsed->has_authority()) return std::nullopt;
  const boost::urls::url_view& url = *parsed;
  WsAddress address;
  address.tls = url.scheme() == "https";
  // For IPv6, host_address gives the address without its brackets, while host_header below keeps
  // them, as the Host header requires.
  if (url.host_type() == boost::urls::host_type::ipv6) {
    address.host = url.host_address();
  } else {
    address.host = url.host();
  }
  if (address.host.empty()) return std::nullopt;
  const std::string authority_host(url.encoded_host());
  address.host_header = authority_host;
  if (url.has_port()) {
    address.port = url.port();
    address.host_header += ':';
    address.host_header += address.port;
  } else {
    // A default port is used to connect but not added to host_header.
    address.port = address.tls ? "443" : "80";
  }
  address.target = url.encoded_path().empty() ? "/" : std::string(url.encoded_path());
  // Appended piece by piece: GCC 12 at -O3 warns falsely about "?" + std::string.
  if (url.has_query()) {
    address.target += '?';
    address.target += std::string_view(url.encoded_query());
  }
  return address;
}

// Refuses control characters other than tab; a CR or LF would end the header line and let the
// value start another. The unsigned cast matters: where char is signed, bytes from 128 up would be
// negative and fail the test against 32.
bool valid_header_value(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte == 127)) return false;
  }
  return true;
}

CmdResult<DictationRequest> dictation_request(ApiClient& api) {
  // Only the outcome counts, the answer's content is not used. The token is read afterwards, so a
  // change the request made to it is seen.
  if (auto me = api.request_json(http::Method::Get, "me", nullptr); !me) return std::move(me).error();
  auto token = api.access_token();
  if (!token) return errors::unauthorized();
  auto endpoint = api.endpoint("me/dictation");
  if (!endpoint) return std::move(endpoint).error();
  auto address = dictation_address(*endpoint);
  std::string authorization = "Bearer " + token->value;
  token->value.assign(token->value.size(), '\0');
  if (!address || !valid_header_value(authorization)) return errors::unauthorized();
  return DictationRequest{std::move(*address), std::move(authorization)};
}

CmdResult<void> run_dictation_session(ApiClient& api, const std::optional<nlohmann::json>& builder,
                                      Channel& events, std::shared_ptr<DictationSignal> control,
                                      const DictationOptions& options) {
  // Past the bound no dictation can start, however often it is tried: said before any connection.
  std::optional<std::string> builder_text;
  if (builder) {
    builder_text = json::write(*builder);
    // The bound applies to the bytes of the written JSON, keys and punctuation included.
    if (builder_text->size() > kMaxBuilderContextBytes) return dictation_report_too_long();
  }
  auto request = dictation_request(api);
  if (!request) {
    // A proxy or a certificate that refused the "me" is told as dictation tells it.
    if (auto unreachable = dictation_unreachable(request.error())) return std::move(*unreachable);
    return std::move(request).error();
  }

  auto wakeup = std::make_shared<Wakeup>();
  control->wake_on_change(wakeup);
  // Taken before the socket opens, so opening and sending the builder share one limit: if opening
  // uses 5 s of 20 s, 15 s remain for the send.
  const auto opening_deadline = std::chrono::steady_clock::now() + options.connect_timeout;
  WsOpenSettings settings;
  settings.limit = options.connect_timeout;
  settings.extra_ca_pem = api.http().settings().extra_ca_pem;
  auto opened = WsConnection::open(request->address, std::move(request->authorization), settings, wakeup);
  if (!opened) return dictation_unreachable(opened.error()).value_or(dictation_failed());
  WsConnection& socket = **opened;

  if (builder_text) {
    // Bounded by the opening limit; a cancel ends the wait (and the session) at once.
    socket.start_send(WsConnection::Frame::text, std::move(*builder_text));
    while (true) {
      if (const auto sent = socket.send_outcome()) {
        if (!*sent) return dictation_failed();
        break;
      }
      // A cancel counts as success. A stop is not acted on here; it is left to the loop.
      if (control->current() == DictationControl::cancel) return {};
      const auto now = std::chrono::steady_clock::now();
      if (now >= opening_deadline) return dictation_failed();
      // Rounded up because a remainder of 0.4 ms would otherwise become a wait of 0 ms, and the
      // loop would spin until the deadline.
      wakeup->wait_for(std::chrono::ceil<std::chrono::milliseconds>(opening_deadline - now));
    }
  }

  // The last input tells the loop that a builder was sent, which allows 60 s instead of 25 s for
  // the end after a stop. The connection stays owned by `opened` here until the loop returns.
  return dictation_loop(LoopInputs{socket, wakeup, std::move(control), events, builder.has_value()}, options);
}

}  // namespace quillora
