#pragma once
// Drops the HTTP client's kept connections when GLib's network monitor reports a change (a
// link up or down, a new route): a connection kept across it may lead nowhere, and a call
// sent on it would wait out the read limit before failing.
#include <memory>

namespace quillora::http {

class Client;

class NetworkChangeWatch {
 public:
  // Signals arrive on the main context of the thread that makes the watch, which must also
  // be the thread that ends it; the client outlives the watch.
  explicit NetworkChangeWatch(const Client& client);
  ~NetworkChangeWatch();
  NetworkChangeWatch(const NetworkChangeWatch&) = delete;
  NetworkChangeWatch& operator=(const NetworkChangeWatch&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillora::http
