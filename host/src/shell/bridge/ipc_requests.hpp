#pragma once
// The command bridge's transport: the page's POSTs to ipc://localhost/<command>, checked by
// the gate, routed, and answered later on the main loop; channel items go to the page's
// callbacks through the same queue, so everything reaches the page in order.
#include <memory>

#include "shell/backend/main_loop.hpp"
#include "shell/backend/scheme_request.hpp"
#include "shell/bridge/command_router.hpp"
#include "shell/bridge/ipc_gate.hpp"
#include "shell/bridge/page_channels.hpp"

namespace quillora::shell {

class IpcRequests {
 public:
  IpcRequests(MainLoop& loop, IpcGate gate, CommandRouter& router, PageViewSource main_view);

  // One request of the ipc scheme (main thread). It is finished exactly once: at once when
  // the gate refuses it (403), else with the command's answer (200, or 400 for a failure).
  void handle(std::shared_ptr<SchemeRequest> request);
  const IpcGate& gate() const { return gate_; }
  std::shared_ptr<ChannelSink> channels() const { return channels_; }

 private:
  MainLoop& loop_;
  IpcGate gate_;
  CommandRouter& router_;
  std::shared_ptr<ChannelSink> channels_;
};

}  // namespace quillora::shell
