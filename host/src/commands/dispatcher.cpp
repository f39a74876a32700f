/*
 * Keeps the command bodies by name and runs each call either on the spot or on the task pool. Both
 * ways end in the same delivery step, which turns an Outcome into the responder's ok flag and JSON
 * text.
 */
#include "commands/dispatcher.hpp"

#include <algorithm>
#include <cstdio>

namespace quillora {
namespace {

void deliver(const Responder& respond, Outcome outcome) {
  if (outcome) {
    respond(true, std::move(outcome).value());
  } else {
    respond(false, std::move(outcome).error().json_text);
  }
}

// Only a fault gets here; the call is still answered so the page does not wait forever.
Refusal unexpected_failure() {
  return CommandError("internal_error", "Não foi possível concluir esta ação.");
}

}  // namespace

void Dispatcher::add(std::string name, Body body, bool immediate) {
  // A name added again replaces the earlier body and its way of running.
  commands_.insert_or_assign(std::move(name), Entry{std::move(body), immediate});
}

void Dispatcher::add_task(std::string name, Body body) { add(std::move(name), std::move(body), false); }

void Dispatcher::add_immediate(std::string name, Body body) { add(std::move(name), std::move(body), true); }

std::vector<std::pair<std::string, bool>> Dispatcher::registered() const {
  std::vector<std::pair<std::string, bool>> names;
  for (const auto& [name, entry] : commands_) names.emplace_back(name, entry.immediate);
  // The map has no stable order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

bool Dispatcher::invoke(std::string_view name, CommandArgs args, Caller caller, Responder respond) {
  const auto it = commands_.find(name);
  // `respond` is not called here; the caller has to answer an unknown name.
  if (it == commands_.end()) return false;
  const Entry& entry = it->second;
  if (entry.immediate) {
    deliver(respond, entry.body(args, caller));
    return true;
  }
  // The task owns copies or moved values of all it uses, because invoke returns before it runs.
  pool_.spawn([body = entry.body, args = std::move(args), caller = std::move(caller),
               respond = std::move(respond)]() {
    try {
      deliver(respond, body(args, caller));
    } catch (...) {
      std::fputs("quillora: a command failed unexpectedly\n", stderr);
      deliver(respond, unexpected_failure());
    }
  });
  return true;
}

}  // namespace quillora
