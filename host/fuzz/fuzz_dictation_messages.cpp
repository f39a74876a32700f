// Any bytes as a message of the dictation socket, read the way the session loop reads it, and
// the event that then goes to the page on the "events" channel. Every message has an answer
// (ignored, an event, or the session's failure), never an exception; an event is compact
// UTF-8 JSON with its keys in ascending order, of a known type, holding exactly that type's
// keys by their rules (so nothing else the service sends, a token say, reaches the page), and
// it reads back as the same value inside the channel's item.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/channel.hpp"
#include "dictation/dictation_events.hpp"
#include "fuzz_json_depth.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "util/utf8.hpp"

namespace {

using namespace quillora;
using Json = quillora::json::json;
using Effect = DictationMessage::Effect;

constexpr std::string_view kInterrupted =
    "O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar.";

enum class Rule { text_or_empty, copied, required_text, phase, error_message };

struct Kind {
  std::string_view type;
  Effect effect;
  std::vector<std::pair<const char*, Rule>> keys;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"ready", Effect::ready, {}},
      {"done", Effect::final_event, {}},
      {"error", Effect::final_event, {{"message", Rule::error_message}}},
      {"status", Effect::event, {{"phase", Rule::phase}}},
      {"transcript",
       Effect::event,
       {{"confirmed", Rule::text_or_empty},
        {"provisional", Rule::text_or_empty},
        {"cursor_utf16", Rule::copied},
        {"display_body", Rule::copied},
        {"display_cursor_utf16", Rule::copied}}},
      {"document",
       Effect::event,
       {{"body", Rule::required_text},
        {"captured_speech", Rule::text_or_empty},
        {"instruction", Rule::text_or_empty},
        {"provisional", Rule::text_or_empty},
        {"cursor_utf16", Rule::copied},
        {"display_body", Rule::copied},
        {"display_cursor_utf16", Rule::copied}}},
      {"edit_confirmation",
       Effect::event,
       {{"added", Rule::copied},
        {"original_body", Rule::copied},
        {"proposed_body", Rule::copied},
        {"removed", Rule::copied}}},
  };
  return table;
}

bool known_phase(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text == "processing" || text == "transcribing" || text == "editing" || text == "formatting";
}

struct Expected {
  Effect effect = Effect::ignored;
  Json event;
};

// What the message must give, from its text parsed without a nesting limit and the rules above.
Expected expected_for(bool parsed, std::string_view text, const Json& message) {
  if (!parsed || fuzz::text_depth_of(text) > json::kMaxDepth) return {Effect::failed, {}};
  if (!message.is_object()) return {};
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return {};
  const Kind* kind = nullptr;
  for (const auto& k : kinds()) {
    if (k.type == type->get_ref<const std::string&>()) kind = &k;
  }
  if (!kind) return {};
  Expected out{kind->effect, Json::object()};
  out.event["type"] = *type;
  for (const auto& [key, rule] : kind->keys) {
    const auto it = message.find(key);
    const bool present = it != message.end();
    const bool text = present && it->is_string();
    switch (rule) {
      case Rule::text_or_empty: out.event[key] = text ? *it : Json(""); break;
      case Rule::copied: out.event[key] = present ? *it : Json(nullptr); break;
      case Rule::error_message: out.event[key] = text ? *it : Json(std::string(kInterrupted)); break;
      case Rule::required_text:
        if (!text) return {Effect::failed, {}};
        out.event[key] = *it;
        break;
      case Rule::phase:
        if (!present || !known_phase(*it)) return {};
        out.event[key] = *it;
        break;
    }
  }
  return out;
}

class RecordingSink final : public ChannelSink {
 public:
  void deliver(std::uint64_t callback_id, std::string item_json) override {
    if (callback_id != kCallback) __builtin_trap();
    items.push_back(std::move(item_json));
  }
  static constexpr std::uint64_t kCallback = 7;
  std::vector<std::string> items;
};

// Keys in ascending byte order, at the top of the event as written.
bool keys_ascending(const std::string& text) {
  const auto ordered = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!ordered.is_object()) return false;
  const std::string* previous = nullptr;
  for (const auto& [key, value] : ordered.items()) {
    if (previous && !(*previous < key)) return false;
    previous = &key;
  }
  return true;
}

// The event as the page receives it: the channel's item {"index","message"}, then its end,
// after which a send is refused and the session's failure is "dictation_failed".
void check_delivery(const std::string& event_text, const Json& event) {
  auto sink = std::make_shared<RecordingSink>();
  Channel channel(RecordingSink::kCallback, sink);
  if (!map_dictation_failure(channel.send_json_text(event_text))) __builtin_trap();
  channel.end();
  const auto refused = map_dictation_failure(channel.send_json_text(event_text));
  if (refused || refused.error().code != "dictation_failed" || refused.error().message != kInterrupted) {
    __builtin_trap();
  }
  if (sink->items.size() != 2) __builtin_trap();
  json::Document item;
  if (!json::parse(sink->items[0], item) || !item.value.is_object() || item.value.size() != 2 ||
      item.value["index"] != 0 || item.value["message"] != event || !item.duplicates.empty()) {
    __builtin_trap();
  }
  if (Json::parse(sink->items[1], nullptr, false) != Json{{"end", true}, {"index", 1}}) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Only text is read: the same bytes in any other kind of delivery end the session.
  for (const auto kind : {WsInbound::Kind::binary, WsInbound::Kind::closed, WsInbound::Kind::failed}) {
    const DictationMessage other = read_dictation_message(WsInbound{kind, bytes});
    if (other.effect != Effect::failed || !other.event_json.empty()) __builtin_trap();
  }

  const DictationMessage read = read_dictation_message(WsInbound{WsInbound::Kind::text, bytes});
  json::Document reference;
  const bool parsed = json::parse(bytes, reference, std::numeric_limits<std::size_t>::max());
  const Expected expected = expected_for(parsed, bytes, reference.value);
  if (read.effect != expected.effect) __builtin_trap();
  if (expected.effect == Effect::ignored || expected.effect == Effect::failed) {
    if (!read.event_json.empty()) __builtin_trap();
    return 0;
  }

  // An accepted message: its event re-reads as the expected value and writes back the same.
  if (!is_valid_utf8(read.event_json) || !keys_ascending(read.event_json)) __builtin_trap();
  json::Document event;
  if (!json::parse(read.event_json, event) || event.value != expected.event || !event.duplicates.empty() ||
      json::write(event.value) != read.event_json) {
    __builtin_trap();
  }
  check_delivery(read.event_json, event.value);
  return 0;
}
