#pragma once
// Where an admitted call goes: the permission check first, then a granted core command is
// answered from the window's state, an application command goes to the dispatcher, and
// everything else is refused with the bridge's texts.
#include <string>

#include "commands/dispatcher.hpp"
#include "shell/permissions/core_queries.hpp"

namespace quillora::shell {

std::string not_found_text(std::string_view command);    // "Command <name> not found"
std::string not_allowed_text(std::string_view command);  // "Command <name> not allowed by ACL"

class CommandRouter {
 public:
  CommandRouter(Dispatcher& dispatcher, WindowStateSource& window)
      : dispatcher_(dispatcher), window_(window) {}

  // On the main thread. Every call is answered exactly once through `respond`.
  void route(CommandArgs args, const Caller& caller, bool local_page, Responder respond);

 private:
  Dispatcher& dispatcher_;
  WindowStateSource& window_;
};

}  // namespace quillora::shell
