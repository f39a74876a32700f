/*
 * Sends training files for a report kind, reads the kind's training state, and retries or
 * downloads single samples. Commands that name a kind check its spelling first, because the kind
 * becomes part of the request path; those that name a sample need no such check, as their path is
 * written from a parsed UUID. The download is the one that handles the reply itself, since it must
 * turn raw bytes into JSON text.
 */
#include "workflow/training_samples.hpp"

#include <nlohmann/json.hpp>

#include "api/service_error.hpp"
#include "images/data_url.hpp"
#include "json/write.hpp"

namespace quillora {
namespace {

CommandError bad_report_kind() { return {"invalid_request", "Tipo de laudo inválido."}; }
CommandError bad_count() { return {"invalid_file", "Envie até cinco arquivos."}; }
CommandError files_gone() { return {"invalid_file", "Selecione os arquivos novamente."}; }
CommandError too_large() { return {"invalid_file", "Referência muito grande."}; }

std::string training_path(std::string_view report_kind) { return "me/training/" + std::string(report_kind); }
std::string sample_path(const Uuid& id, std::string_view tail) {
  return "me/training-samples/" + id.to_string() + std::string(tail);
}

}  // namespace

// Looks at single bytes, so capitals, accented letters, "/", "?" and "%" all fail: "kind_2"
// passes, "Kind-2" does not. Allowing more characters here would mean escaping them in
// training_path, which pastes the kind in unchanged.
bool is_training_report_kind(std::string_view report_kind) {
  if (report_kind.empty() || report_kind.size() > kMaxReportKindLength) return false;
  for (char c : report_kind) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

CmdResult<nlohmann::json> get_training(ApiClient& api, std::string_view report_kind) {
  if (!is_training_report_kind(report_kind)) return bad_report_kind();
  return api.request_json(http::Method::Get, training_path(report_kind), nullptr);
}

CmdResult<nlohmann::json> upload_training(ApiClient& api, StagedFileStore& staged_files,
                                          const std::vector<Uuid>& ids, std::string_view report_kind) {
  if (!is_training_report_kind(report_kind)) return bad_report_kind();
  if (ids.empty() || ids.size() > kMaxStagedFiles) return bad_count();
  auto files = take_staged_files(staged_files, ids);
  if (!files) return files_gone();
  return api.send_multipart_authorized(*files, training_path(report_kind), "", "");
}

CmdResult<nlohmann::json> retry_training(ApiClient& api, const Uuid& sample_id) {
  return api.request_json(http::Method::Post, sample_path(sample_id, "/retry"), nullptr);
}

// A null pointer stands for a reply without the header. One bad byte drops the whole value:
// "image/jpeg" comes back unchanged, while a value holding byte 233 becomes the fallback. An empty
// value has no bad byte and is returned empty.
std::string training_media_type(const std::string* content_type) {
  if (!content_type) return "application/octet-stream";
  for (char c : *content_type) {
    const auto u = static_cast<unsigned char>(c);
    if (!(u == '\t' || (u >= 32 && u <= 126))) return "application/octet-stream";
  }
  return *content_type;
}

CmdResult<std::string> training_file(ApiClient& api, const Uuid& sample_id) {
  // The client stops at 12 MiB and one byte, or at once on a longer announced length, so an
  // oversized sample is refused without being held.
  auto reply = api.send_authorized(http::Method::Get, sample_path(sample_id, "/file"), nullptr,
                                   SendOptions{kMaxTrainingFileBytes});
  if (!reply) return std::move(reply).error();
  // The status is judged before the body state, so a refusal is reported as the service's error
  // even when its body was cut short.
  if (reply->status < 200 || reply->status > 299) return error_from_response(*reply);
  std::string mime_type = training_media_type(reply->header("content-type"));
  switch (reply->body_state) {
    case http::BodyState::complete: break;
    case http::BodyState::failed: return errors::network();
    case http::BodyState::too_large: return too_large();
  }
  // Exactly 12582912 bytes still pass; one more is refused.
  if (reply->body.size() > kMaxTrainingFileBytes) return too_large();
  nlohmann::json answer = nlohmann::json::object();
  // Base64 writes four characters for three bytes, so a sample at the limit becomes 16777216
  // characters of text.
  answer["base64"] = images::base64_encode(reply->body);
  answer["mime_type"] = std::move(mime_type);
  return json::write(answer);
}

}  // namespace quillora
