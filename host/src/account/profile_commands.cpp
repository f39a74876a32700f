// The account record and profile, the drawn signature, the reference preferences and the
// ledger: one authorized request each, the reply passed on.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {

void register_profile_commands(Dispatcher& dispatcher, const AccountServices& services) {
  ApiClient& api = services.api;
  dispatcher.add_task(
      "get_me", without_arguments([&api]() { return api.request_json(http::Method::Get, "me", nullptr); }));

  dispatcher.add_task("update_profile",
                      with_argument<ProfileInput>("input", [&api](const ProfileInput& input) {
                        return send_json_request(api, http::Method::Put, "me", json::body_of(input));
                      }));

  dispatcher.add_task("get_doctor_signature", without_arguments([&api]() {
                        return api.request_json(http::Method::Get, "me/signature", nullptr);
                      }));

  // The drawing is the service's to judge: any JSON value goes out as it came, keys sorted.
  dispatcher.add_task("save_doctor_signature",
                      with_argument<nlohmann::json>("input", [&api](const nlohmann::json& input) {
                        return send_json_request(api, http::Method::Put, "me/signature", input);
                      }));

  dispatcher.add_task(
      "update_reference_preferences",
      with_argument<ReferencePreferencesInput>("input", [&api](const ReferencePreferencesInput& input) {
        return send_json_request(api, http::Method::Put, "me/reference-preferences", input);
      }));

  dispatcher.add_task("get_ledger", without_arguments([&api]() {
                        return api.request_json(http::Method::Get, "me/ledger", nullptr);
                      }));
}

}  // namespace quillora::account
