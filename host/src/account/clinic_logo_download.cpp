/*
 * Fetches one clinic's logo with the session's token and turns it into a data URL. The status is
 * judged first, then the content type, then how the reading ended, and only a non-empty body
 * within the bound is encoded.
 */
#include <algorithm>

#include "account/clinic_logo.hpp"
#include "api/service_error.hpp"
#include "images/data_url.hpp"
#include "logo/prepare_logo.hpp"

namespace quillora::account {

CommandError invalid_clinic_logo() { return {"invalid_file", "A logo da clínica é inválida."}; }

CmdResult<std::string> clinic_logo_data_url(ApiClient& api, const Uuid& clinic_id) {
  const std::string path = "me/clinics/" + clinic_id.to_string() + "/logo";
  // Reading stops as soon as the body passes the bound: a larger logo is never buffered whole.
  auto reply = api.send_authorized(http::Method::Get, path, nullptr, SendOptions{kMaxClinicLogoBytes});
  if (!reply) return std::move(reply).error();
  if (reply->status < 200 || reply->status > 299) return error_from_response(*reply);

  const std::string* type = reply->header("content-type");
  // The match is exact: "IMAGE/PNG" or "image/png; charset=binary" is refused just like a reply
  // without the header.
  if (!type || std::find(kClinicLogoTypes.begin(), kClinicLogoTypes.end(), *type) == kClinicLogoTypes.end()) {
    return invalid_clinic_logo();
  }
  switch (reply->body_state) {
    case http::BodyState::failed: return errors::network();
    case http::BodyState::too_large: return invalid_clinic_logo();
    case http::BodyState::complete: break;
  }
  // An empty body can arrive complete, so the state alone does not prove there is an image.
  if (reply->body.empty() || reply->body.size() > kMaxClinicLogoBytes) return invalid_clinic_logo();
  return images::data_url(*type, reply->body);
}

}  // namespace quillora::account
