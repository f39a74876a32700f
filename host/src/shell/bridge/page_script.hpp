#pragma once
#include <string>
#include <string_view>

namespace quillora::shell {

// The page interface's source with this run's bridge token in it.
std::string page_interface_script(std::string_view token);

// What the host runs in the page to hand one channel item over (arguments: id, item).
inline constexpr std::string_view kDeliverFunctionBody = "window.__QUILLORA_DELIVER__(id, JSON.parse(item));";

}  // namespace quillora::shell
