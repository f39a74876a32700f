#pragma once
// An ordered event stream from a command to the page: the page passes {"__channel__": id} as
// an argument, the command sends messages, the page's callback receives {"index", "message"}
// items and one final {"index", "end": true}.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/backend/channel_sink.hpp"

namespace quillora {

class Channel {
 public:
  Channel() = default;  // goes nowhere
  Channel(std::uint64_t callback_id, std::shared_ptr<ChannelSink> sink);

  std::uint64_t id() const;
  // False once the channel has ended (the message is dropped).
  bool send(const nlohmann::json& message);
  bool send_json_text(std::string_view message_json);
  // The final item; later calls do nothing.
  void end();
  bool ended() const;

 private:
  struct State {
    std::mutex lock;  // keeps the index order and the delivery order the same
    std::uint64_t id = 0;
    std::uint64_t next_index = 0;
    bool ended = false;
    std::shared_ptr<ChannelSink> sink;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quillora
