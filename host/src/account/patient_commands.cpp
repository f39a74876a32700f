// The physician's patients and the settling of a reviewed report's patient. The host adds no
// rule of its own: names, CPFs and dates go to the service exactly as the page sent them.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_records.hpp"
#include "account/patient_search.hpp"
#include "api/json_request.hpp"
#include "app/app_state.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {
namespace {

std::string patient_path(const Uuid& id) { return "me/patients/" + id.to_string(); }

}  // namespace

void register_patient_commands(Dispatcher& dispatcher) {
  dispatcher.add_task(
      "search_patients", with_argument<std::string>("query", [](AppState& state, const std::string& query) {
        return state.api->request_json(http::Method::Get, patient_search_path(query), nullptr);
      }));

  dispatcher.add_task(
      "create_patient", with_argument<PatientInput>("input", [](AppState& state, const PatientInput& input) {
        return send_json_request(*state.api, http::Method::Post, "me/patients", body_of(input));
      }));

  dispatcher.add_task("update_patient",
                      with_arguments<Uuid, PatientInput>(
                          "id", "input", [](AppState& state, const Uuid& id, const PatientInput& input) {
                            return send_json_request(*state.api, http::Method::Put, patient_path(id),
                                                     body_of(input));
                          }));

  // The body is JSON null, never an empty body.
  dispatcher.add_task("delete_patient", with_argument<Uuid>("id", [](AppState& state, const Uuid& id) {
                        return send_json_request(*state.api, http::Method::Delete, patient_path(id),
                                                 nlohmann::json(nullptr));
                      }));

  dispatcher.add_task("resolve_review_patient",
                      with_argument<ResolveReviewPatientInput>(
                          "input", [](AppState& state, const ResolveReviewPatientInput& input) {
                            return send_json_request(*state.api, http::Method::Post,
                                                     "me/patients/resolve-review", body_of(input));
                          }));
}

}  // namespace quillora::account
