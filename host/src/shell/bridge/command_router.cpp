/*
 * Checks a call's permission, then answers it here from the window's state or hands it to the
 * dispatcher.
 */
#include "shell/bridge/command_router.hpp"

#include "shell/permissions/core_permissions.hpp"

namespace quillora::shell {

std::string not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

void CommandRouter::route(CommandArgs args, const Caller& caller, bool local_page, Responder respond) {
  // An own copy, because `args` is moved into `invoke` while the not-found text still needs the
  // name.
  const std::string command = args.command();
  const auto refuse = [&](const std::string& text) { respond(false, Refusal::bridge_text(text).json_text); };
  switch (check_call(command, caller.window_label, local_page)) {
    case CallRoute::refused: return refuse(not_allowed_text(command));
    case CallRoute::core_allowed: {
      auto outcome = answer_core_command(command, window_);
      if (outcome) return respond(true, std::move(outcome).value());
      return respond(false, std::move(outcome).error().json_text);
    }
    case CallRoute::application:
      // `respond` is passed without std::move, so `refuse` can still answer through it when
      // `invoke` returns false.
      if (!dispatcher_.invoke(command, std::move(args), caller, respond)) refuse(not_found_text(command));
      return;
  }
}

}  // namespace quillora::shell
