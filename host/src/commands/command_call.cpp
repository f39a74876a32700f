/*
 * Reads a command's arguments by key and turns each mismatch into a refusal the page can show. The
 * lookup is shared by the typed getters and get_channel, which decide for themselves what a
 * missing key means.
 */
#include "commands/command_call.hpp"

namespace quillora {

Refusal Refusal::bridge_text(std::string_view text) {
  Refusal r;
  r.json_text = json::write(nlohmann::json(std::string(text)));
  return r;
}

Outcome answer(const nlohmann::json& value) { return json::write(value); }
Outcome answer_null() { return std::string("null"); }

CommandArgs::CommandArgs(std::string command, std::shared_ptr<const json::Document> args,
                         std::shared_ptr<ChannelSink> channels)
    : command_(std::move(command)), args_(std::move(args)), channels_(std::move(channels)) {}

CommandArgs CommandArgs::bytes_payload(std::string command) { return CommandArgs(std::move(command)); }

Result<Channel, Refusal> CommandArgs::get_channel(std::string_view key) const {
  const nlohmann::json* value = nullptr;
  if (auto refusal = lookup(key, value)) return std::move(*refusal);
  if (!value) return refuse(key, "command " + command_ + " missing required key " + std::string(key));
  // end() stands for "not a reference", and is tested before the iterator is read. {"__channel__":
  // 7} gives channel 7; an extra key beside it, a negative id or the string "7" is refused.
  const auto reference = value->is_object() && value->size() == 1 ? value->find("__channel__") : value->end();
  if (reference == value->end() || !reference->is_number_unsigned()) {
    return refuse(key, json::invalid_type(*value, "a channel reference"));
  }
  if (!channels_) return refuse(key, "channels are not available to this call");
  return Channel(reference->get<std::uint64_t>(), channels_);
}

// Refuses only a bytes payload. A missing key, or arguments that are not a JSON object, leave
// `value` null without a refusal, so that get can refuse and get_optional can answer with nothing.
std::optional<Refusal> CommandArgs::lookup(std::string_view key, const nlohmann::json*& value) const {
  value = nullptr;
  if (!args_) {
    return refuse(key, "command " + command_ + " expected a value for key " + std::string(key) +
                           " but the IPC call used a bytes payload");
  }
  if (args_->value.is_object()) {
    const auto it = args_->value.find(key);
    if (it != args_->value.end()) value = &*it;
  }
  return std::nullopt;
}

Refusal CommandArgs::refuse(std::string_view key, const std::string& reason) const {
  return Refusal::bridge_text("invalid args `" + std::string(key) + "` for command `" + command_ +
                              "`: " + reason);
}

}  // namespace quillora
