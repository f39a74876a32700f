// Ultrasound equipment of the demo account. Records are archived through an update, never deleted.
#include "account_book.hpp"

namespace quillora::fake::demo {
namespace {

constexpr std::string_view kEquipment = "/me/equipment/";

// Returns the refusal, or nullopt once the body is applied. Every check comes before the first
// assignment, so a refused body changes nothing. The body replaces the whole record: an optional
// member left out clears the stored value, and "archived" is required even on creation.
std::optional<Reply> apply_body(Equipment& equipment, const Request& request) {
  const auto body = json_object(request);
  if (!body) return invalid_request();
  const auto manufacturer = string_member(*body, "manufacturer");
  const auto model = string_member(*body, "model");
  const auto archived = body->find("archived");
  if (!manufacturer || !model || archived == body->end() || !archived->is_boolean() ||
      !optional_strings(*body, {"serial_number", "asset_tag", "anvisa_registration"}))
    return invalid_request();
  // A missing name is a malformed request (400); one that is present but empty is a 422 with a
  // message for the user.
  if (manufacturer->empty() || model->empty())
    return error_reply(422, "invalid_equipment", "Informe o fabricante e o modelo do aparelho.");
  equipment.manufacturer = *manufacturer;
  equipment.model = *model;
  equipment.serial_number = string_member(*body, "serial_number");
  equipment.asset_tag = string_member(*body, "asset_tag");
  equipment.anvisa_registration = string_member(*body, "anvisa_registration");
  equipment.archived = archived->get<bool>();
  return std::nullopt;
}

Reply create(DemoState&, Account&, AccountRecords& records, const Request& request) {
  Equipment equipment;
  equipment.id = random_uuid();
  // The record joins the list only after its body passes, so a refused creation leaves no trace.
  if (auto refused = apply_body(equipment, request)) return *refused;
  records.equipment.push_back(std::move(equipment));
  return json_reply(201, equipment_json(records.equipment.back()));
}

Reply update(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kEquipment);
  for (auto& equipment : records.equipment) {
    // Further path after the id counts as no match and ends in the 404 below.
    if (equipment.id != tail.id || !tail.rest.empty()) continue;
    // Changes are made on a copy and moved back only when accepted. The id is carried over, as
    // apply_body never sets it.
    Equipment changed = equipment;
    if (auto refused = apply_body(changed, request)) return *refused;
    equipment = std::move(changed);
    return json_reply(200, equipment_json(equipment));
  }
  return error_reply(404, "equipment_not_found", "Aparelho não encontrado.");
}

}  // namespace

void add_equipment_routes(Server& server, std::shared_ptr<DemoState> state,
                          std::shared_ptr<AccountBook> book) {
  server.on("POST", "/me/equipment", with_records(state, book, create));
  server.on_prefix("PUT", std::string(kEquipment), with_records(state, book, update));
}

}  // namespace quillora::fake::demo
