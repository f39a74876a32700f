// The physician's patients and the settling of a reviewed report's patient. The host adds no
// rule of its own: names, CPFs and dates go to the service exactly as the page sent them.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_records.hpp"
#include "account/patient_search.hpp"
#include "api/json_request.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {
namespace {

std::string patient_path(const Uuid& id) { return "me/patients/" + id.to_string(); }

}  // namespace

void register_patient_commands(Dispatcher& dispatcher, const AccountServices& services) {
  ApiClient& api = services.api;
  dispatcher.add_task("search_patients",
                      with_argument<std::string>("query", [&api](const std::string& query) {
                        return api.request_json(http::Method::Get, patient_search_path(query), nullptr);
                      }));

  dispatcher.add_task(
      "create_patient", with_argument<PatientInput>("input", [&api](const PatientInput& input) {
        return send_json_request(api, http::Method::Post, "me/patients", json::body_of(input));
      }));

  dispatcher.add_task(
      "update_patient",
      with_arguments<Uuid, PatientInput>("id", "input", [&api](const Uuid& id, const PatientInput& input) {
        return send_json_request(api, http::Method::Put, patient_path(id), json::body_of(input));
      }));

  // The body is JSON null, never an empty body.
  dispatcher.add_task("delete_patient", with_argument<Uuid>("id", [&api](const Uuid& id) {
                        return send_json_request(api, http::Method::Delete, patient_path(id),
                                                 nlohmann::json(nullptr));
                      }));

  dispatcher.add_task(
      "resolve_review_patient",
      with_argument<ResolveReviewPatientInput>("input", [&api](const ResolveReviewPatientInput& input) {
        return send_json_request(api, http::Method::Post, "me/patients/resolve-review", json::body_of(input));
      }));
}

}  // namespace quillora::account
