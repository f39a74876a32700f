#pragma once
// Channel items on their way to the page: through the main loop's queue, behind every answer
// posted before them, to the main window's page while there is one.
#include <functional>

#include "commands/channel.hpp"
#include "shell/backend/main_loop.hpp"
#include "shell/backend/page_view.hpp"

namespace quillora::shell {

// The main window's page, or null (none yet, or closed). Asked on the main thread.
using PageViewSource = std::function<PageView*()>;

class PageChannels final : public ChannelSink {
 public:
  PageChannels(MainLoop& loop, PageViewSource view) : loop_(loop), view_(std::move(view)) {}
  void deliver(std::uint64_t callback_id, std::string item_json) override;

 private:
  MainLoop& loop_;
  PageViewSource view_;
};

}  // namespace quillora::shell
