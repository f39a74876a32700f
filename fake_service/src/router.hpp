// Routes, fallback and the request record of one Server; safe to use from every connection thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_service/server.hpp"

namespace quillora::fake {

class Router {
 public:
  Router();

  void on(std::string method, std::string path, Handler handler);
  void on_prefix(std::string method, std::string path_prefix, Handler handler);
  void on_websocket(std::string path, WsHandler handler, WsGate gate = {});
  void fallback(Handler handler);

  void record(const Request& request);
  // Records the request, then runs the matching handler. A handler that throws yields a 500.
  Reply dispatch(const Request& request);
  // The WebSocket handler for a path; empty when there is none.
  WsHandler websocket_for(std::string_view path) const;
  WsGate websocket_gate_for(std::string_view path) const;
  Handler find(const Request& request) const;

  std::vector<Request> requests() const;
  std::size_t count(std::string_view method, std::string_view path) const;
  void clear_requests();

 private:
  struct PrefixRoute {
    std::string method, prefix;
    Handler handler;
  };

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Handler, std::less<>> exact_;
  std::vector<PrefixRoute> prefixes_;
  std::map<std::string, WsHandler, std::less<>> websockets_;
  std::map<std::string, WsGate, std::less<>> gates_;
  Handler fallback_;
  std::vector<Request> record_;
};

}  // namespace quillora::fake
