// The clinic-logo commands. Unlike the other account commands they keep state between calls:
// the logo picked last waits in AppState::staged_logos until it is uploaded.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_command.hpp"
#include "account/clinic_logo.hpp"
#include "api/json_request.hpp"

namespace quillora::account {

void register_clinic_logo_commands(Dispatcher& dispatcher) {
  dispatcher.add_task("pick_clinic_logo", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
    auto view = pick_clinic_logo(state);
    if (!view) return std::move(view).error();
    return std::move(view).value();
  });

  dispatcher.add_task("upload_clinic_logo",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto id = args.get<Uuid>("id");
                        if (!id) return std::move(id).error();
                        return reply(upload_clinic_logo(state, *id));
                      });

  dispatcher.add_task("get_clinic_logo",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto clinic_id = args.get<Uuid>("clinicId");
                        if (!clinic_id) return std::move(clinic_id).error();
                        auto url = clinic_logo_data_url(*state.api, *clinic_id);
                        if (!url) return std::move(url).error();
                        return answer(nlohmann::json(std::move(url).value()));
                      });

  // The body is JSON null, as the service expects of this deletion; the staged logo stays.
  dispatcher.add_task(
      "delete_clinic_logo", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
        return reply(
            send_json_request(*state.api, http::Method::Delete, "me/clinic/logo", nlohmann::json(nullptr)));
      });
}

}  // namespace quillora::account
