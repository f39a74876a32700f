#pragma once
// Which of the shell's built-in ("plugin:<group>|<command>") commands a page may call: the
// compiled-in allowed and denied tables, checked by the bridge before anything runs.
#include <span>
#include <string_view>

namespace quillora::shell {

enum class CallContext { local, remote };

struct PermissionEntry {
  std::string_view command;         // full name, "plugin:window|inner_size"
  CallContext context;              // local: only the application's own pages
  std::string_view window_pattern;  // label glob ("*" and "?")
};

std::span<const PermissionEntry> allowed_core_commands();
std::span<const PermissionEntry> denied_core_commands();

enum class CallRoute {
  application,   // one of the program's own commands: to the dispatcher
  core_allowed,  // a granted core command
  refused,       // "Command <name> not allowed by ACL"
};

// `local`: the page belongs to the application's own origin.
CallRoute check_call(std::string_view command, std::string_view window_label, bool local);

bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace quillora::shell
