#pragma once
// The command bridge's transport: the page's POSTs to ipc://localhost/<command>, checked by
// the gate, routed, and answered later on the main loop; channel items go to the page's
// callbacks through the same queue, so everything reaches the page in order.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "commands/channel.hpp"
#include "shell/bridge/command_router.hpp"
#include "shell/bridge/ipc_gate.hpp"
#include "shell/gtk/main_loop_queue.hpp"

namespace quillora::shell {

class IpcBridge {
 public:
  using ViewSource = std::function<WebKitWebView*()>;  // the main window's web view, or null

  IpcBridge(MainLoopQueue& queue, IpcGate gate, CommandRouter& router, ViewSource main_view);

  // The ipc scheme's handler (main thread).
  void handle(WebKitURISchemeRequest* request);
  const IpcGate& gate() const { return gate_; }
  std::shared_ptr<ChannelSink> channels() const { return channels_; }

 private:
  MainLoopQueue& queue_;
  IpcGate gate_;
  CommandRouter& router_;
  ViewSource main_view_;
  std::shared_ptr<ChannelSink> channels_;
};

}  // namespace quillora::shell
