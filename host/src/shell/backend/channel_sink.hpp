#pragma once
// What a back end implements for channels: it takes each item of a command's event stream
// and gets it to the page.
#include <cstdint>
#include <string>

namespace quillora {

// Where channel items go; the shell delivers them to the page in the order of these calls.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // Called from any thread.
  virtual void deliver(std::uint64_t callback_id, std::string item_json) = 0;
};

}  // namespace quillora
