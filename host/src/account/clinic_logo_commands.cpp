// The clinic-logo commands. Unlike the other account commands they keep state between calls:
// the logo picked last waits in AppState::staged_logos until it is uploaded.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/clinic_logo.hpp"
#include "api/json_request.hpp"
#include "app/app_state.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {

void register_clinic_logo_commands(Dispatcher& dispatcher) {
  dispatcher.add_task("pick_clinic_logo",
                      without_arguments([](AppState& state) { return pick_clinic_logo(state); }));

  dispatcher.add_task("upload_clinic_logo", with_argument<Uuid>("id", [](AppState& state, const Uuid& id) {
                        return upload_clinic_logo(state, id);
                      }));

  dispatcher.add_task(
      "get_clinic_logo",
      with_argument<Uuid>("clinicId",
                          [](AppState& state, const Uuid& clinic_id) -> CmdResult<nlohmann::json> {
                            auto url = clinic_logo_data_url(*state.api, clinic_id);
                            if (!url) return std::move(url).error();
                            return nlohmann::json(std::move(url).value());
                          }));

  // The body is JSON null, as the service expects of this deletion; the staged logo stays.
  dispatcher.add_task("delete_clinic_logo", without_arguments([](AppState& state) {
                        return send_json_request(*state.api, http::Method::Delete, "me/clinic/logo",
                                                 nlohmann::json(nullptr));
                      }));
}

}  // namespace quillora::account
