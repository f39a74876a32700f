#pragma once
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "page_keep/page_keep.hpp"

namespace quillora {

// keep_page_copy: the page's copy of its state ({"copy": text}, null to drop it), kept for the
// signed-in session only. page_copy: {"restart": why the page was loaded again or null,
// "copy": the copy of this session or null}. Both are answered at once, in the order sent.
struct PageKeepServices {
  ApiClient& api;  // the copy belongs to the session signed in
  PageKeep& keep;
};

void register_page_keep_commands(Dispatcher& dispatcher, const PageKeepServices& services);

}  // namespace quillora
