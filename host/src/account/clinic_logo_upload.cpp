// The upload is a multipart POST that ApiClient's JSON requests cannot carry, so it does the
// bearer exchange itself, by the same rules: one refresh and one resend after a 401.
#include <nlohmann/json.hpp>

#include "account/clinic_logo.hpp"
#include "logo/upload_logo.hpp"

namespace quillora::account {
namespace {

CommandError not_staged() { return {"staged_file_not_found", "Selecione a logomarca novamente."}; }

// The reply after at most one refresh, decoded while the refresh lock (if taken) is held.
CmdResult<nlohmann::json> send_with_refresh(ApiClient& api, const StagedLogo& logo) {
  const auto sent = api.access_token();
  if (!sent) return errors::unauthorized();
  auto first = upload_logo(api, logo, sent->value);
  if (!first) return std::move(first).error();
  if (first->status != 401) return api.decode_json(*first);

  auto refresh = api.lock_refresh();
  const auto now = api.access_token();
  // Signed out meanwhile, or another sign-in began a new session: this logo belonged to the
  // session that is gone and is not sent with someone else's token.
  if (!now || now->generation != sent->generation) return errors::unauthorized();
  std::string token = now->value;
  if (token == sent->value) {
    auto session = api.refresh_session();
    if (!session) return api.on_unauthorized(std::move(session).error());
    token = std::move(session->access_token);
  }
  auto second = upload_logo(api, logo, token);
  if (!second) return std::move(second).error();
  if (second->status == 401) {
    if (auto cleared = api.clear_refused_session(); !cleared) return std::move(cleared).error();
    return errors::unauthorized();
  }
  return api.decode_json(*second);
}

}  // namespace

CmdResult<nlohmann::json> upload_clinic_logo(ApiClient& api, StagedLogoStore& staged_logos, const Uuid& id) {
  // A copy, so that the store is never held across the request.
  const auto logo = staged_logos.copy(id);
  if (!logo) return not_staged();
  auto reply = send_with_refresh(api, *logo);
  if (!reply) return reply;
  staged_logos.remove(id);  // a pick meanwhile may have removed it already
  return reply;
}

}  // namespace quillora::account
