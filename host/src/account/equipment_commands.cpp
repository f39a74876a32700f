// Ultrasound equipment records. There is no deletion: "archived" is set through an update.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {

void register_equipment_commands(Dispatcher& dispatcher, const AccountServices& services) {
  ApiClient& api = services.api;
  dispatcher.add_task(
      "create_equipment", with_argument<EquipmentInput>("input", [&api](const EquipmentInput& input) {
        return send_json_request(api, http::Method::Post, "me/equipment", json::body_of(input));
      }));

  // Only the argument "id" chooses the record; an "id" inside "input" is not read.
  dispatcher.add_task("update_equipment",
                      with_arguments<Uuid, EquipmentInput>(
                          "id", "input", [&api](const Uuid& id, const EquipmentInput& input) {
                            return send_json_request(api, http::Method::Put, "me/equipment/" + id.to_string(),
                                                     json::body_of(input));
                          }));
}

}  // namespace quillora::account
