/*
 * Turns a message from the dictation socket into an effect for the session loop and, when the page
 * should hear of it, a new JSON event. The message's type decides both the effect and which fields
 * are taken over; other fields are left out. Unreadable input ends the session, while readable
 * messages of an unknown kind are passed over. The error builders pair a code with the text shown
 * to the user.
 */
#include "dictation/dictation_events.hpp"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace quillora {
namespace {

constexpr std::string_view kInterrupted =
    "O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar.";

using Json = json::json;

// A missing key and a value that is not a string both give "", so the page can rely on a string
// here.
Json text_or_empty(const Json& message, const char* key) {
  const auto it = message.find(key);
  return (it != message.end() && it->is_string()) ? *it : Json("");
}

// The value keeps whatever type it came with; a missing key becomes null, so the event still has
// the key.
Json copied(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() ? *it : Json(nullptr);
}

// The type check comes first because get_ref throws on a value that is not a string.
bool known_phase(const Json& phase) {
  if (!phase.is_string()) return false;
  const auto& text = phase.get_ref<const std::string&>();
  return text == "processing" || text == "transcribing" || text == "editing" || text == "formatting";
}

}  // namespace

CommandError dictation_failed() { return {"dictation_failed", std::string(kInterrupted)}; }

CommandError dictation_report_too_long() {
  return {"dictation_report_too_long",
          "Este laudo ficou longo demais para o ditado. O texto foi preservado. Digite o restante, ou "
          "encurte o laudo e toque no microfone de novo."};
}

CommandError microphone_unavailable() {
  return {"microphone_unavailable",
          "Não foi possível capturar o áudio. Confira a permissão e o microfone selecionado no sistema."};
}

// An empty result means success, so the loop's emit goes on after true and ends the session after
// false.
CmdResult<void> map_dictation_failure(bool sent) {
  if (sent) return {};
  return dictation_failed();
}

DictationMessage read_dictation_message(const WsInbound& inbound) {
  using Effect = DictationMessage::Effect;
  if (inbound.kind != WsInbound::Kind::text) return {Effect::failed, {}};
  // The host's own reader: its nesting limit keeps a hostile message from exhausting the
  // stack when the event copies and writes the values.
  json::Document doc;
  if (!json::parse(inbound.data, doc)) return {Effect::failed, {}};
  const Json& message = doc.value;
  // Valid JSON that is not an object, or has no string "type", returns the default effect,
  // ignored: [1] is skipped and the session goes on, whereas text cut off in the middle has
  // already ended it above.
  if (!message.is_object()) return {};
  const auto type_it = message.find("type");
  if (type_it == message.end() || !type_it->is_string()) return {};
  const auto& type = type_it->get_ref<const std::string&>();

  // nlohmann's object keeps its keys sorted, which is the order the page receives.
  Json event = Json::object();
  event["type"] = type;
  Effect effect = Effect::event;
  if (type == "ready") {
    effect = Effect::ready;
  } else if (type == "done") {
    effect = Effect::final_event;
  } else if (type == "error") {
    // An error without a usable text still reaches the page, with the general interruption message
    // in its place.
    const auto it = message.find("message");
    event["message"] = (it != message.end() && it->is_string()) ? *it : Json(std::string(kInterrupted));
    effect = Effect::final_event;
  } else if (type == "status") {
    const auto it = message.find("phase");
    // A status with an unknown phase is dropped whole, so the page receives only the four phases
    // listed in known_phase.
    if (it == message.end() || !known_phase(*it)) return {};
    event["phase"] = *it;
  } else if (type == "transcript") {
    for (const char* key : {"confirmed", "provisional"}) event[key] = text_or_empty(message, key);
    for (const char* key : {"cursor_utf16", "display_body", "display_cursor_utf16"})
      event[key] = copied(message, key);
  } else if (type == "document") {
    const auto body = message.find("body");
    // The body gets no "" in its place, unlike the other texts: without a string body the session
    // fails, and the page is never handed a document event that lacks its text.
    if (body == message.end() || !body->is_string()) return {Effect::failed, {}};
    event["body"] = *body;
    for (const char* key : {"captured_speech", "instruction", "provisional"})
      event[key] = text_or_empty(message, key);
    for (const char* key : {"cursor_utf16", "display_body", "display_cursor_utf16"})
      event[key] = copied(message, key);
  } else if (type == "edit_confirmation") {
    for (const char* key : {"added", "original_body", "proposed_body", "removed"})
      event[key] = copied(message, key);
  } else {
    return {};
  }
  // For example, a status with phase "editing" and an extra field "x" is written with "phase" and
  // then "type"; "x" is gone.
  return {effect, json::write(event)};
}

}  // namespace quillora
