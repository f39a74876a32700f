/*
 * Ties GLib's "network-changed" signal to the client's dropping of its connections, for as long as
 * the watch lives.
 */
#include "http/network_change_watch.hpp"

#include <gio/gio.h>

#include "http/http_client.hpp"

namespace quillora::http {

struct NetworkChangeWatch::State {
  const Client* client = nullptr;
  GNetworkMonitor* monitor = nullptr;
  gulong handler = 0;
};

namespace {

void on_network_changed(GNetworkMonitor*, gboolean, gpointer user) {
  auto* state = static_cast<NetworkChangeWatch::State*>(user);
  state->client->drop_connections();
}

}  // namespace

NetworkChangeWatch::NetworkChangeWatch(const Client& client) : state_(std::make_unique<State>()) {
  state_->client = &client;
  state_->monitor = g_network_monitor_get_default();
  if (state_->monitor) {
    // The handler gets the heap-held state, whose address stays fixed. A handler id of 0 means
    // nothing was connected.
    state_->handler =
        g_signal_connect(state_->monitor, "network-changed", G_CALLBACK(on_network_changed), state_.get());
  }
}

NetworkChangeWatch::~NetworkChangeWatch() {
  // Runs before state_ is freed, so no later signal can reach a dead pointer. The default monitor
  // belongs to GLib and is not released here.
  if (state_->monitor && state_->handler) g_signal_handler_disconnect(state_->monitor, state_->handler);
}

}  // namespace quillora::http
