#pragma once
// Calls a command through the dispatcher, as the page would, and waits for its answer.
#include <future>
#include <memory>
#include <string>

#include "commands/dispatcher.hpp"
#include "json/parse.hpp"

namespace quillora::testing {

struct Answer {
  bool handled = false;
  bool ok = false;
  std::string json;  // the value, or the error value
};

inline Answer call(Dispatcher& dispatcher, const std::string& name, std::string_view args_json = "{}",
                   Caller caller = {}) {
  auto doc = std::make_shared<json::Document>();
  if (!json::parse(args_json, *doc)) throw std::invalid_argument("test arguments are not JSON");
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  auto reply = [promise](bool ok, std::string text) { promise->set_value({true, ok, std::move(text)}); };
  const bool handled =
      dispatcher.invoke(name, CommandArgs(name, std::move(doc)), std::move(caller), std::move(reply));
  if (!handled) return {};
  return future.get();
}

}  // namespace quillora::testing
