// The demo's dictation socket: "ready" at once, then one fixed sentence for every second of
// audio that is not silence, relayed as the growing transcript; on "finish" the report's text
// with the dictated text added (when a builder frame gave that text), then "done". With the
// live text on (`--live-dictation`), a session that gave the report's text gets, for each
// sentence, that text with what was said so far (a document) in place of the transcript, as the
// paper follows the physician's voice; the window's figure of those updates asks for it.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "routes.hpp"

namespace quillora::fake::demo {
namespace {

constexpr std::size_t kSecondBytes = 24000 * 2;  // mono 16-bit at 24 kHz
constexpr double kSilenceRms = 300.0;            // of 32767
constexpr std::string_view kSentence = "Exame realizado sem intercorrências.";

double rms(std::string_view pcm) {
  double sum = 0;
  const std::size_t count = pcm.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                                  (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
    sum += static_cast<double>(sample) * sample;
  }
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The report's text with what was said so far on a line of its own.
std::string with_dictated(const std::string& body, const std::string& confirmed) {
  if (confirmed.empty()) return body;
  return body + (body.empty() ? "" : "\n") + confirmed;
}

void run_session(WsSession& ws, bool live_text) {
  if (!ws.send_text(R"({"type":"ready"})")) return;
  std::optional<std::string> body;  // the report's text as the builder frame gave it
  std::string confirmed;
  std::string pending;
  while (auto message = ws.read()) {
    if (message->binary) {
      pending += message->data;
      while (pending.size() >= kSecondBytes) {
        if (rms(std::string_view(pending).substr(0, kSecondBytes)) >= kSilenceRms) {
          if (!confirmed.empty()) confirmed += ' ';
          confirmed += kSentence;
          const nlohmann::json update =
              live_text && body
                  ? nlohmann::json{{"type", "document"},
                                   {"body", with_dictated(*body, confirmed)},
                                   {"captured_speech", confirmed},
                                   {"instruction", ""}}
                  : nlohmann::json{{"type", "transcript"}, {"confirmed", confirmed}, {"provisional", ""}};
          if (!ws.send_text(update.dump())) return;
        }
        pending.erase(0, kSecondBytes);
      }
      continue;
    }
    if (message->data == "finish") {
      // Only a session that sent the report's text gets it back; without one (a form's
      // conclusion) the page adds the transcript itself, and a document here would stand
      // for the whole conclusion.
      if (body) {
        ws.send_text(R"({"type":"status","phase":"formatting"})");
        const nlohmann::json document = {{"type", "document"},
                                         {"body", with_dictated(*body, confirmed)},
                                         {"captured_speech", confirmed},
                                         {"instruction", ""}};
        ws.send_text(document.dump());
      }
      ws.send_text(R"({"type":"done"})");
      while (ws.read()) {
      }
      return;
    }
    const auto builder = nlohmann::json::parse(message->data, nullptr, false);
    if (builder.is_object() && builder.value("type", "") == "builder" && builder.contains("body") &&
        builder["body"].is_string()) {
      body = builder["body"].get<std::string>();
    }
  }
}

}  // namespace

void add_dictation_routes(Server& server, std::shared_ptr<DemoState> state) {
  server.on_websocket(
      "/me/dictation",
      [state](const Request&, WsSession& ws) {
        bool live_text = false;
        {
          std::lock_guard lock(state->mutex);
          live_text = state->live_dictation_text;
        }
        run_session(ws, live_text);
      },
      [state](const Request& upgrade) -> std::optional<Reply> {
        std::lock_guard lock(state->mutex);
        if (!authenticate(*state, upgrade)) return unauthorized();
        return std::nullopt;
      });
}

}  // namespace quillora::fake::demo
