#pragma once
// Hands every command call of the page to its command: a few answered at once on the calling
// (main) thread, every other one as a task on the pool. Names match exactly.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/command_call.hpp"
#include "runtime/task_pool.hpp"

namespace quillora {

class Dispatcher {
 public:
  // A body keeps what it uses (the services it was registered with) itself.
  using Body = std::function<Outcome(const CommandArgs&, const Caller&)>;

  explicit Dispatcher(TaskPool& pool) : pool_(pool) {}

  void add_task(std::string name, Body body);
  void add_immediate(std::string name, Body body);  // short, never blocks: runs on the caller's thread

  // False when no command has this name (the bridge answers "Command <name> not found");
  // otherwise the call is answered through `respond`, now or when its task ends.
  bool invoke(std::string_view name, CommandArgs args, Caller caller, Responder respond);

  bool has(std::string_view name) const { return commands_.find(name) != commands_.end(); }
  // Every registered name with whether it is answered at once, sorted by name.
  std::vector<std::pair<std::string, bool>> registered() const;

 private:
  struct Entry {
    Body body;
    bool immediate = false;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void add(std::string name, Body body, bool immediate);

  TaskPool& pool_;
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> commands_;
};

}  // namespace quillora
