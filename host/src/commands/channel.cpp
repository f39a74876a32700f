/*
 * Wraps messages in numbered items and passes them to the sink. Copies of a Channel share one
 * State, so they also share the numbering and the end: ending one copy ends them all.
 */
#include "commands/channel.hpp"

#include "json/write.hpp"

namespace quillora {

Channel::Channel(std::uint64_t callback_id, std::shared_ptr<ChannelSink> sink)
    : state_(std::make_shared<State>()) {
  state_->id = callback_id;
  state_->sink = std::move(sink);
}

std::uint64_t Channel::id() const { return state_ ? state_->id : 0; }

bool Channel::send(const nlohmann::json& message) { return send_json_text(json::write(message)); }

// The text is placed in the item as it stands, so it must already be one valid JSON value.
bool Channel::send_json_text(std::string_view message_json) {
  if (!state_) return false;
  std::lock_guard lock(state_->lock);
  if (state_->ended) return false;
  std::string item = "{\"index\":" + std::to_string(state_->next_index++) + ",\"message\":";
  item.append(message_json);
  item.push_back('}');
  // Delivered with the lock held, so a sink must not call back into this channel from deliver.
  if (state_->sink) state_->sink->deliver(state_->id, std::move(item));
  return true;
}

void Channel::end() {
  if (!state_) return;
  std::lock_guard lock(state_->lock);
  if (state_->ended) return;
  state_->ended = true;
  // The end takes the next free index: after messages 0 and 1 it is 2.
  std::string item = "{\"index\":" + std::to_string(state_->next_index) + ",\"end\":true}";
  if (state_->sink) state_->sink->deliver(state_->id, std::move(item));
}

bool Channel::ended() const {
  if (!state_) return true;
  std::lock_guard lock(state_->lock);
  return state_->ended;
}

}  // namespace quillora
