/*
 * Chooses what the user is told when a connection fails. specific_message holds the causes that
 * have a text of their own; unreachable_service reports them as "network_error" and
 * dictation_unreachable as "dictation_failed" with kKept added. Other causes become the general
 * network error, or nothing for dictation.
 */
#include "api/unreachable_service.hpp"

namespace quillora {
namespace {

constexpr const char* kProxyRefused =
    "O proxy da rede da clínica não deixou passar a conexão com o Quillora. Peça ajuda ao suporte de "
    "informática da clínica.";
constexpr const char* kProxyLogin =
    "O proxy da rede da clínica pede usuário e senha para conectar ao Quillora. Peça ajuda ao suporte de "
    "informática da clínica.";
constexpr const char* kCertificate =
    "O certificado do servidor do Quillora foi recusado, e nada foi enviado. Se a rede da clínica inspeciona "
    "as conexões, peça ajuda ao suporte de informática.";
constexpr const char* kClock =
    "O certificado do servidor do Quillora não vale na data deste computador, e nada foi enviado. Confira a "
    "data e a hora do computador.";
// Starts with a space because it is appended directly to a finished sentence.
constexpr const char* kKept = " O texto confirmado foi preservado.";

// nullptr means the cause has no text of its own, so callers test for it before building a string.
const char* specific_message(http::TransportError why) {
  switch (why) {
    case http::TransportError::proxy_refused: return kProxyRefused;
    case http::TransportError::proxy_login: return kProxyLogin;
    case http::TransportError::certificate: return kCertificate;
    case http::TransportError::certificate_clock: return kClock;
    default: return nullptr;
  }
}

}  // namespace

CommandError unreachable_service(http::TransportError why) {
  const char* message = specific_message(why);
  return message ? CommandError("network_error", message) : errors::network();
}

std::optional<CommandError> dictation_unreachable(http::TransportError why) {
  const char* message = specific_message(why);
  if (!message) return std::nullopt;
  return CommandError("dictation_failed", std::string(message) + kKept);
}

// Finds the cause again by comparing message texts, so it recognises only errors whose message is
// exactly what unreachable_service set.
std::optional<CommandError> dictation_unreachable(const CommandError& call_failure) {
  if (call_failure.code != "network_error" || call_failure.status) return std::nullopt;
  // Each cause listed has a text in specific_message, so the comparison below never meets a null
  // pointer. A cause added there must be added here too.
  for (const auto why : {http::TransportError::proxy_refused, http::TransportError::proxy_login,
                         http::TransportError::certificate, http::TransportError::certificate_clock}) {
    if (call_failure.message == specific_message(why)) return dictation_unreachable(why);
  }
  return std::nullopt;
}

}  // namespace quillora
