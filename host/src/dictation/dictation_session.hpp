#pragma once
// One dictation session from the "me" check to the loop's end: the socket's address and
// handshake request, the opening within its limit, the builder frame, then the loop.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "api/api_client.hpp"
#include "commands/channel.hpp"
#include "dictation/dictation_options.hpp"
#include "dictation/dictation_slot.hpp"
#include "dictation/ws_connection.hpp"

namespace quillora {

inline constexpr std::size_t kMaxBuilderContextBytes = 128000;

struct DictationRequest {
  WsAddress address;
  std::string authorization;  // "Bearer " and the token
};

// GET "me" (renewing the session once if need be), then the token current after it and the
// socket's address: "https" becomes "wss", any other scheme "ws".
CmdResult<DictationRequest> dictation_request(ApiClient& api);
// The address of a dictation endpoint URL; none when it cannot be formed.
std::optional<WsAddress> dictation_address(std::string_view endpoint_url);
bool valid_header_value(std::string_view value);

CmdResult<void> run_dictation_session(ApiClient& api, const std::optional<nlohmann::json>& builder,
                                      Channel& events, std::shared_ptr<DictationSignal> control,
                                      const DictationOptions& options);

struct LoopInputs {
  WsConnection& socket;
  std::shared_ptr<Wakeup> wakeup;  // posted by the socket and the control signal
  std::shared_ptr<DictationSignal> control;
  Channel& events;
  bool builder_sent = false;
};
CmdResult<void> dictation_loop(LoopInputs inputs, const DictationOptions& options);

}  // namespace quillora
