/*
 * Posts items to the main loop, dropping those that find no page.
 */
#include "shell/bridge/page_channels.hpp"

namespace quillora::shell {

void PageChannels::deliver(std::uint64_t callback_id, std::string item_json) {
  // Copies the view source instead of capturing `this`, so queued work does not need this object.
  loop_.post([view_source = view_, callback_id, item = std::move(item_json)] {
    if (PageView* view = view_source()) view->deliver_channel_item(callback_id, item);
  });
}

}  // namespace quillora::shell
