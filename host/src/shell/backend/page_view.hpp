#pragma once
// What a back end implements for the web view of the window "main". Beside these calls it
// must, before the first page loads:
// - register the private schemes (`kPrivateSchemes`, shell/schemes/private_schemes.hpp) as
//   secure and CORS-enabled, each request going to `PrivateSchemes::serve`;
// - add `page_interface_script` (shell/bridge/page_script.hpp) to the main frame only, at
//   document start, before any of the page's scripts (the content policy does not apply to it);
// - ask `decide_navigation` (backend/navigation.hpp) before every navigation and new window;
// - keep the context menu to its editing items (backend/context_menu.hpp).
#include <cstdint>
#include <string>

namespace quillora::shell {

class PageView {
 public:
  virtual ~PageView() = default;
  // On the main thread: runs `kDeliverFunctionBody` (shell/bridge/page_script.hpp) in the
  // page with `id` a number and `item` the item's JSON text, without waiting for it.
  virtual void deliver_channel_item(std::uint64_t callback_id, const std::string& item_json) = 0;
};

}  // namespace quillora::shell
