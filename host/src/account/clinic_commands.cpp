// The account's clinics: listing, adding, activating, archiving and editing them.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/account_command.hpp"
#include "account/account_records.hpp"
#include "api/json_request.hpp"

namespace quillora::account {
namespace {

std::string clinic_path(const Uuid& id) { return "me/clinics/" + id.to_string(); }

}  // namespace

void register_clinic_commands(Dispatcher& dispatcher) {
  dispatcher.add_task("list_clinics", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
    return reply(state.api->request_json(http::Method::Get, "me/clinics", nullptr));
  });

  // A bare POST: no body and no content type.
  dispatcher.add_task("create_clinic", [](AppState& state, const CommandArgs&, const Caller&) -> Outcome {
    return reply(state.api->request_json(http::Method::Post, "me/clinics", nullptr));
  });

  dispatcher.add_task(
      "activate_clinic", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto id = args.get<Uuid>("id");
        if (!id) return std::move(id).error();
        return reply(state.api->request_json(http::Method::Post, clinic_path(*id) + "/activate", nullptr));
      });

  dispatcher.add_task(
      "archive_clinic", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto id = args.get<Uuid>("id");
        if (!id) return std::move(id).error();
        return reply(state.api->request_json(http::Method::Delete, clinic_path(*id), nullptr));
      });

  // The id is read first, so a bad id is what the page hears about even when the input is bad.
  dispatcher.add_task(
      "update_clinic_by_id", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto id = args.get<Uuid>("id");
        if (!id) return std::move(id).error();
        auto input = read_input<ClinicInput>(args);
        if (!input) return std::move(input).error();
        return reply(send_json_request(*state.api, http::Method::Put, clinic_path(*id), body_of(*input)));
      });

  dispatcher.add_task(
      "update_clinic", [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
        auto input = read_input<ClinicInput>(args);
        if (!input) return std::move(input).error();
        return reply(send_json_request(*state.api, http::Method::Put, "me/clinic", body_of(*input)));
      });
}

}  // namespace quillora::account
