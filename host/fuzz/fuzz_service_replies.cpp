// Any bytes as a reply of the service (fuzz_reply.hpp's form) to a sign-in, a code request or
// any refused call: the session and challenge readers and the refusal reader answer a value
// or the command error, and the page is never shown a token.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "api/service_error.hpp"
#include "api/session.hpp"
#include "fuzz_reply.hpp"
#include "json/write.hpp"
#include "session/whatsapp_challenge.hpp"
#include "util/unicode_text.hpp"

namespace {

using namespace quillora;

bool is_2xx(int status) { return status >= 200 && status <= 299; }

void check_error(const CommandError& error) {
  const auto text = json::write(error.to_json());
  const auto back = nlohmann::json::parse(text, nullptr, false);
  if (back.is_discarded() || !back.is_object() || !back.contains("code") || !back.contains("message")) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const http::Response reply = fuzz::reply_from_bytes(data, size);

  const CommandError refused = error_from_response(reply);
  check_error(refused);
  // The status travels with the error; the service's own code, even an empty one, wins over
  // the status's default, and its text unless that is blank: a notice is never blank.
  if (refused.status != std::optional<std::uint16_t>(reply.status)) __builtin_trap();
  if (trim_unicode(refused.message).empty()) __builtin_trap();

  auto session = decode_session(reply);
  if (!session) {
    check_error(session.error());
  } else {
    if (!is_2xx(reply.status) || reply.body_state != http::BodyState::complete) __builtin_trap();
    const std::string shown = SessionView::from_wire(*session).to_json_text();
    const auto view = nlohmann::json::parse(shown, nullptr, false);
    if (!view.is_object() || view.size() != 3 || !view["user"].is_object() || view["user"].size() != 7 ||
        view.contains("access_token") || view.contains("refresh_token")) {
      __builtin_trap();
    }
  }

  json::Document doc;
  if (json::parse(reply.body, doc)) {
    WhatsAppChallenge challenge;
    if (!json::read_document(doc, challenge)) {
      const auto written = json::to_ordered(challenge);
      WhatsAppChallenge again;
      if (json::read(nlohmann::json::parse(json::write(written)), again) ||
          again.challenge_id != challenge.challenge_id || again.phone_hint != challenge.phone_hint ||
          again.expires_in_seconds != challenge.expires_in_seconds) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
