#pragma once
// The one way a command's body is written: its arguments read in order (the first one that is
// missing or wrong is what the page hears about), then `run(values...)`, whose result
// goes back to the page as JSON or as the command error.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"

namespace quillora {

inline Outcome reply(CmdResult<nlohmann::json> result) {
  if (!result) return Refusal(result.error());
  return answer(*result);
}

// Already JSON text.
inline Outcome reply(CmdResult<std::string> result) {
  if (!result) return Refusal(result.error());
  return std::move(result).value();
}

// Already an answer or a refusal.
inline Outcome reply(Outcome outcome) { return outcome; }

// A command with no argument.
template <class Run>
Dispatcher::Body without_arguments(Run run) {
  return [run = std::move(run)](const CommandArgs&, const Caller&) -> Outcome { return reply(run()); };
}

template <class T, class Run>
Dispatcher::Body with_argument(std::string key, Run run) {
  return [key = std::move(key), run = std::move(run)](const CommandArgs& args, const Caller&) -> Outcome {
    auto value = args.get<T>(key);
    if (!value) return std::move(value).error();
    return reply(run(*value));
  };
}

template <class First, class Second, class Run>
Dispatcher::Body with_arguments(std::string first_key, std::string second_key, Run run) {
  return [first_key = std::move(first_key), second_key = std::move(second_key), run = std::move(run)](
             const CommandArgs& args, const Caller&) -> Outcome {
    auto first = args.get<First>(first_key);
    if (!first) return std::move(first).error();
    auto second = args.get<Second>(second_key);
    if (!second) return std::move(second).error();
    return reply(run(*first, *second));
  };
}

}  // namespace quillora
