// Any bytes as the body of a command call, read the way the bridge and the commands read it:
// the strict JSON parse, then every kind of argument the registered commands take. Each read
// answers the value or the bridge's "invalid args" text, and a value read back from what the
// host writes of it is the same value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_call.hpp"
#include "declared_records.hpp"
#include "json/write.hpp"

namespace {

using namespace quillora;

constexpr std::string_view kCommand = "fuzzed_command";

class DroppingSink final : public ChannelSink {
 public:
  void deliver(std::uint64_t, std::string item_json) override {
    if (!nlohmann::json::accept(item_json)) __builtin_trap();
  }
};

void check_refusal(const Refusal& refusal, std::string_view key) {
  // The bridge's text, as one JSON string.
  const auto text = nlohmann::json::parse(refusal.json_text, nullptr, false);
  const std::string prefix =
      "invalid args `" + std::string(key) + "` for command `" + std::string(kCommand) + "`: ";
  if (!text.is_string() || !text.get_ref<const std::string&>().starts_with(prefix) ||
      text.get_ref<const std::string&>().size() == prefix.size()) {
    __builtin_trap();
  }
}

CommandArgs args_of(std::string_view body) {
  auto doc = std::make_shared<json::Document>();
  if (!json::parse(body, *doc)) __builtin_trap();
  return CommandArgs(std::string(kCommand), std::move(doc), std::make_shared<DroppingSink>());
}

// Reads `key` as T; a value read is written, read again from that text and written the same.
template <class T, class Read>
void read_twice(const CommandArgs& args, std::string_view key, Read read) {
  auto value = read(args);
  if (!value) return check_refusal(value.error(), key);
  nlohmann::json written = nlohmann::json::object();
  written[std::string(key)] = json::to_value(*value);
  const std::string text = json::write(written);
  auto again = read(args_of(text));
  if (!again || json::write(json::to_value(*again)) != json::write(json::to_value(*value))) {
    __builtin_trap();
  }
}

template <class T>
void read_key(const CommandArgs& args, std::string_view key) {
  read_twice<T>(args, key, [key](const CommandArgs& a) { return a.get<T>(key); });
  // The optional form answers nothing where the key is missing or null, and otherwise the same.
  auto optional = args.get_optional<T>(key);
  auto plain = args.get<T>(key);
  if (optional && *optional && (!plain || json::to_value(**optional) != json::to_value(*plain))) {
    __builtin_trap();
  }
  if (!optional) check_refusal(optional.error(), key);
}

// Every declared record, from the same "input".
template <class... Records>
void read_records(const CommandArgs& args, std::tuple<Records...>*) {
  (read_key<Records>(args, "input"), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto doc = std::make_shared<json::Document>();
  if (!json::parse(body, *doc)) return 0;  // the bridge's "are not JSON"
  const CommandArgs args(std::string(kCommand), std::move(doc), std::make_shared<DroppingSink>());

  read_key<Uuid>(args, "id");
  read_key<std::vector<Uuid>>(args, "ids");
  read_key<std::string>(args, "query");
  read_key<std::string>(args, "reportKind");
  read_key<bool>(args, "examples");
  read_key<std::uint32_t>(args, "count");
  read_key<nlohmann::json>(args, "context");
  read_records(args, static_cast<DeclaredRecords*>(nullptr));

  auto channel = args.get_channel("events");
  if (!channel) {
    check_refusal(channel.error(), "events");
  } else {
    channel->send(nlohmann::json{{"kind", "fuzz"}});
    channel->end();
    if (!channel->ended() || channel->send(nullptr)) __builtin_trap();
  }
  return 0;
}
