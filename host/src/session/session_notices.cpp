/*
 * Keeps one channel and at most one untold message under a mutex: a tell that cannot be sent
 * replaces the kept message, and the next watch sends or drops it.
 */
#include "session/session_notices.hpp"

#include <nlohmann/json.hpp>

namespace quillora {

void SessionNotices::watch(Channel channel, bool still_true) {
  std::lock_guard lock(lock_);
  if (channel_) channel_->end();
  channel_ = std::move(channel);
  if (untold_ && still_true) channel_->send(nlohmann::json{{"message", *untold_}});
  untold_.reset();
}

void SessionNotices::tell(std::string_view message) {
  std::lock_guard lock(lock_);
  if (channel_ && channel_->send(nlohmann::json{{"message", std::string(message)}})) return;
  untold_ = std::string(message);
}

}  // namespace quillora
