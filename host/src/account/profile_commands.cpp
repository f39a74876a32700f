// The account record and profile, the drawn signature, the reference preferences and the
// ledger: one authorized request each, the reply passed on.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_command.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"

namespace quillora::account {

void register_profile_commands(Dispatcher& dispatcher) {
  dispatcher.add_task("get_me", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
    return reply(state.api->request_json(http::Method::Get, "me", nullptr));
  });

  dispatcher.add_task("update_profile",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto input = read_input<ProfileInput>(args);
                        if (!input) return std::move(input).error();
                        return reply(send_json_request(*state.api, http::Method::Put, "me", body_of(*input)));
                      });

  dispatcher.add_task("get_doctor_signature",
                      [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
                        return reply(state.api->request_json(http::Method::Get, "me/signature", nullptr));
                      });

  // The drawing is the service's to judge: any JSON value goes out as it came, keys sorted.
  dispatcher.add_task(
      "save_doctor_signature", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto input = args.get<nlohmann::json>("input");
        if (!input) return std::move(input).error();
        return reply(send_json_request(*state.api, http::Method::Put, "me/signature", *input));
      });

  dispatcher.add_task(
      "update_reference_preferences", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto input = read_input<ReferencePreferencesInput>(args);
        if (!input) return std::move(input).error();
        return reply(send_json_request(*state.api, http::Method::Put, "me/reference-preferences", *input));
      });

  dispatcher.add_task("get_ledger", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
    return reply(state.api->request_json(http::Method::Get, "me/ledger", nullptr));
  });
}

}  // namespace quillora::account
