/*
 * Chooses the handler for a request and keeps a record of the requests seen. dispatch() records
 * first, then looks up a handler and runs it, turning exceptions into 500 replies. Registration,
 * lookup and the record share one mutex, which is held only inside those short calls and never
 * while a handler runs. Lookups therefore return copies, which stay valid when a route is replaced
 * meanwhile.
 */
#include "router.hpp"

#include <algorithm>
#include <exception>

namespace quillora::fake {
namespace {

std::string escape_json(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Raw control characters are not allowed in a JSON string. The cast keeps UTF-8 bytes such
      // as 0xC3 out of this branch where char is signed.
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

Reply handler_failed(std::string_view what) {
  return Reply::json(500, R"({"error":"handler_failed","message":")" + escape_json(what) + "\"}");
}

}  // namespace

Router::Router()
    : fallback_([](const Request&) {
        return Reply::json(404, R"({"error":"not_found","message":"Rota desconhecida."})");
      }) {}

void Router::on(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Registering the same method and path again replaces the handler.
  exact_[{std::move(method), std::move(path)}] = std::move(handler);
}

void Router::on_prefix(std::string method, std::string path_prefix, Handler handler) {
  std::lock_guard lock(mutex_);
  const auto same = std::find_if(prefixes_.begin(), prefixes_.end(), [&](const PrefixRoute& r) {
    return r.method == method && r.prefix == path_prefix;
  });
  if (same != prefixes_.end()) {
    same->handler = std::move(handler);
  } else {
    prefixes_.push_back({std::move(method), std::move(path_prefix), std::move(handler)});
  }
}

void Router::on_websocket(std::string path, WsHandler handler, WsGate gate) {
  std::lock_guard lock(mutex_);
  // path is copied here and moved on the next line, so the order matters. An omitted gate is
  // stored empty and clears an earlier one.
  gates_[path] = std::move(gate);
  websockets_[std::move(path)] = std::move(handler);
}

void Router::fallback(Handler handler) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(handler);
}

void Router::record(const Request& request) {
  std::lock_guard lock(mutex_);
  record_.push_back(request);
}

Handler Router::find(const Request& request) const {
  std::lock_guard lock(mutex_);
  if (const auto it = exact_.find(std::pair{request.method, request.path}); it != exact_.end())
    return it->second;
  // The longest matching prefix wins whatever the registration order: "/v1/files/7" goes to
  // "/v1/files/" (10 characters) rather than "/v1/" (4).
  const PrefixRoute* best = nullptr;
  for (const auto& route : prefixes_) {
    if (route.method == request.method && request.path.starts_with(route.prefix) &&
        (!best || route.prefix.size() > best->prefix.size()))
      best = &route;
  }
  return best ? best->handler : fallback_;
}

Reply Router::dispatch(const Request& request) {
  // Recorded before the handler runs, so a request whose handler throws still counts.
  record(request);
  // Copied out of the lock so that slow handlers neither serialise each other nor block registration.
  const Handler handler = find(request);
  try {
    if (!handler) return handler_failed("no handler");
    return handler(request);
  } catch (const std::exception& e) {
    return handler_failed(e.what());
  } catch (...) {
    return handler_failed("unknown exception");
  }
}

WsHandler Router::websocket_for(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto it = websockets_.find(path);
  return it == websockets_.end() ? WsHandler{} : it->second;
}

WsGate Router::websocket_gate_for(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto it = gates_.find(path);
  return it == gates_.end() ? WsGate{} : it->second;
}

std::vector<Request> Router::requests() const {
  std::lock_guard lock(mutex_);
  return record_;
}

std::size_t Router::count(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(record_.begin(), record_.end(), [&](const Request& r) {
    // path excludes the query, so a request for "/a?x=1" counts under "/a".
    return r.method == method && r.path == path;
  }));
}

void Router::clear_requests() {
  std::lock_guard lock(mutex_);
  record_.clear();
}

}  // namespace quillora::fake
