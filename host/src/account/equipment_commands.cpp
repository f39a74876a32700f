// Ultrasound equipment records. There is no deletion: "archived" is set through an update.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_command.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"

namespace quillora::account {

void register_equipment_commands(Dispatcher& dispatcher) {
  dispatcher.add_task(
      "create_equipment", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto input = read_input<EquipmentInput>(args);
        if (!input) return std::move(input).error();
        return reply(send_json_request(*state.api, http::Method::Post, "me/equipment", body_of(*input)));
      });

  // Only the argument "id" chooses the record; an "id" inside "input" is not read.
  dispatcher.add_task("update_equipment",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto id = args.get<Uuid>("id");
                        if (!id) return std::move(id).error();
                        auto input = read_input<EquipmentInput>(args);
                        if (!input) return std::move(input).error();
                        return reply(send_json_request(*state.api, http::Method::Put,
                                                       "me/equipment/" + id->to_string(), body_of(*input)));
                      });
}

}  // namespace quillora::account
