#pragma once
// The two channels to a TLS service double: one HTTPS call ("me") and one dictation opening,
// each answering what failed, so a test shows that both take one route and one trust.
#include <string>

#include "dictation/dictation_session.hpp"
#include "dictation/wakeup.hpp"
#include "dictation/ws_connection.hpp"
#include "fake_service/server.hpp"
#include "http/http_client.hpp"

namespace quillora::testing {

// A service double with "me" and "me/dictation" (whose socket opens and is left at once).
inline void serve_both_channels(fake::Server& server) {
  server.on("GET", "/me", [](const fake::Request&) { return fake::Reply::json(200, R"({"id":"u1"})"); });
  server.on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession&) {});
}

struct BothChannels {
  Result<http::Response, http::TransportError> call = Failure{http::TransportError::other};
  Result<std::unique_ptr<WsConnection>, http::TransportError> dictation =
      Failure{http::TransportError::other};
};

// `trusted_ca` is the test's own trust beside the system's (empty: the system's alone).
inline BothChannels reach_both(const std::string& base_url, const std::string& trusted_ca) {
  http::Settings settings;
  settings.user_agent = "network-routes-test";
  settings.connect_timeout = http::Milliseconds(3000);
  settings.read_timeout = http::Milliseconds(3000);
  settings.total_timeout = http::Milliseconds(5000);
  settings.extra_ca_pem = trusted_ca;
  BothChannels reached;
  auto client = http::Client::create(settings);
  if (!client) return reached;
  http::Request request;
  request.url = base_url + "me";
  reached.call = (*client)->perform(request);

  std::string endpoint = base_url + "me/dictation";
  const auto address = dictation_address(endpoint);
  if (!address) return reached;
  WsOpenSettings open;
  open.limit = std::chrono::seconds(5);
  open.extra_ca_pem = trusted_ca;
  reached.dictation = WsConnection::open(*address, "Bearer t", open, std::make_shared<Wakeup>());
  return reached;
}

}  // namespace quillora::testing
