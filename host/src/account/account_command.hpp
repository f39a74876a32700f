#pragma once
// What every account command shares: its record argument read by the record's rules, and the
// service's reply handed to the page as JSON with sorted keys, or the command error.
#include <nlohmann/json_fwd.hpp>

#include "commands/command_call.hpp"

namespace quillora::account {

template <class T>
Result<T, Refusal> read_input(const CommandArgs& args) {
  return args.get<T>("input");
}

Outcome reply(CmdResult<nlohmann::json> result);

}  // namespace quillora::account
