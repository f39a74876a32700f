#include "api/service_error.hpp"

#include "json/read.hpp"
#include "util/unicode_text.hpp"

namespace quillora {
namespace {

struct BackendError {
  std::string error;
  std::string message;
  std::optional<json::json> issues;  // null counts as absent

  static constexpr std::string_view record_name = "BackendError";
  static constexpr auto fields() {
    return std::make_tuple(json::field("error", &BackendError::error),
                           json::field("message", &BackendError::message),
                           json::field_with_default("issues", &BackendError::issues));
  }
};

CommandError status_default(int status) {
  switch (status) {
    case 429: return {"too_many_requests", "Muitas tentativas. Aguarde um pouco e tente novamente."};
    case 413: return {"bad_request", "O arquivo excede o limite aceito."};
    case 401: return errors::unauthorized();
    default: return {"server_error", "O servidor não conseguiu concluir a solicitação."};
  }
}

}  // namespace

CommandError error_from_response(const http::Response& reply) {
  CommandError fallback = status_default(reply.status);
  std::optional<CommandError> parsed;
  json::Document doc;
  BackendError body;
  if (reply.body_state == http::BodyState::complete && json::parse(reply.body, doc) &&
      !json::read_document(doc, body)) {
    // The service's code stands as sent, even an empty one, so a session ends only when the
    // service said "unauthorized". Its message is shown unless nothing of it would show.
    const bool blank_message = trim_unicode(body.message).empty();
    CommandError from_service(std::move(body.error),
                              blank_message ? fallback.message : std::move(body.message));
    if (body.issues) from_service.issues = std::make_shared<const json::json>(std::move(*body.issues));
    parsed = std::move(from_service);
  }
  return CommandError::from_parts(static_cast<std::uint16_t>(reply.status), std::move(fallback.code),
                                  std::move(fallback.message), std::move(parsed));
}

}  // namespace quillora
