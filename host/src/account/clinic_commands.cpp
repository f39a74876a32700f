// The account's clinics: listing, adding, activating, archiving and editing them.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {
namespace {

std::string clinic_path(const Uuid& id) { return "me/clinics/" + id.to_string(); }

}  // namespace

void register_clinic_commands(Dispatcher& dispatcher, const AccountServices& services) {
  ApiClient& api = services.api;
  dispatcher.add_task("list_clinics", without_arguments([&api]() {
                        return api.request_json(http::Method::Get, "me/clinics", nullptr);
                      }));

  // A bare POST: no body and no content type.
  dispatcher.add_task("create_clinic", without_arguments([&api]() {
                        return api.request_json(http::Method::Post, "me/clinics", nullptr);
                      }));

  dispatcher.add_task("activate_clinic", with_argument<Uuid>("id", [&api](const Uuid& id) {
                        return api.request_json(http::Method::Post, clinic_path(id) + "/activate", nullptr);
                      }));

  dispatcher.add_task("archive_clinic", with_argument<Uuid>("id", [&api](const Uuid& id) {
                        return api.request_json(http::Method::Delete, clinic_path(id), nullptr);
                      }));

  // The id is read first, so a bad id is what the page hears about even when the input is bad.
  dispatcher.add_task(
      "update_clinic_by_id",
      with_arguments<Uuid, ClinicInput>("id", "input", [&api](const Uuid& id, const ClinicInput& input) {
        return send_json_request(api, http::Method::Put, clinic_path(id), json::body_of(input));
      }));

  dispatcher.add_task("update_clinic", with_argument<ClinicInput>("input", [&api](const ClinicInput& input) {
                        return send_json_request(api, http::Method::Put, "me/clinic", json::body_of(input));
                      }));
}

}  // namespace quillora::account
