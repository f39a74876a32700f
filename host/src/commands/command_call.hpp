#pragma once
// A command call as the shell hands it over: the name, the arguments, the calling window and
// the way to answer it exactly once (from any thread).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/channel.hpp"
#include "error/command_error.hpp"
#include "json/read.hpp"
#include "json/write.hpp"

namespace quillora {

// What a call fails with: a CommandError's JSON object, or the bridge's own text as a JSON
// string (argument errors).
struct Refusal {
  std::string json_text;

  Refusal(const CommandError& error) : json_text(json::write(error.to_json())) {}  // NOLINT
  static Refusal bridge_text(std::string_view text);

 private:
  Refusal() = default;
};

// A successful answer is JSON text.
using Outcome = Result<std::string, Refusal>;
Outcome answer(const nlohmann::json& value);
Outcome answer_null();

struct Caller {
  std::string window_label = "main";
  bool is_window = true;  // the call came from a web view that belongs to a window
};

// Answers the call; the shell takes care of getting back to the page's thread.
using Responder = std::function<void(bool ok, std::string json_text)>;

class CommandArgs {
 public:
  // Arguments given as a JSON object (anything else in JSON is read as a mismatch). Channels
  // named in them deliver through `channels` (none: a channel argument is refused).
  CommandArgs(std::string command, std::shared_ptr<const json::Document> args,
              std::shared_ptr<ChannelSink> channels = nullptr);
  // The IPC call carried raw bytes instead of JSON.
  static CommandArgs bytes_payload(std::string command);

  const std::string& command() const { return command_; }

  template <class T>
  Result<T, Refusal> get(std::string_view key) const {
    const nlohmann::json* value = nullptr;
    if (auto refusal = lookup(key, value)) return std::move(*refusal);
    if (!value) return refuse(key, "command " + command_ + " missing required key " + std::string(key));
    T out{};
    if (auto err = json::read(*value, out, json::ReadContext{&args_->duplicates})) {
      return refuse(key, *err);
    }
    return out;
  }

  // The page's channel reference {"__channel__": id}.
  Result<Channel, Refusal> get_channel(std::string_view key) const;

  // Absent when the key is missing or holds null.
  template <class T>
  Result<std::optional<T>, Refusal> get_optional(std::string_view key) const {
    const nlohmann::json* value = nullptr;
    if (auto refusal = lookup(key, value)) return std::move(*refusal);
    if (!value || value->is_null()) return std::optional<T>();
    T out{};
    if (auto err = json::read(*value, out, json::ReadContext{&args_->duplicates})) {
      return refuse(key, *err);
    }
    return std::optional<T>(std::move(out));
  }

 private:
  CommandArgs(std::string command) : command_(std::move(command)) {}
  std::optional<Refusal> lookup(std::string_view key, const nlohmann::json*& value) const;
  Refusal refuse(std::string_view key, const std::string& reason) const;

  std::string command_;
  std::shared_ptr<const json::Document> args_;  // null for a bytes payload
  std::shared_ptr<ChannelSink> channels_;
};

}  // namespace quillora
