/*
 * Turns a service result into a command outcome, moving out the error.
 */
#include "account/account_command.hpp"

#include <nlohmann/json.hpp>

namespace quillora::account {

Outcome reply(CmdResult<nlohmann::json> result) {
  if (!result) return std::move(result).error();
  return answer(*result);
}

}  // namespace quillora::account
