// The clinic-logo commands. Unlike the other account commands they keep state between calls:
// the logo picked last waits in the staged-logo store until it is uploaded.
#include <nlohmann/json.hpp>

#include "account/account_areas.hpp"
#include "account/clinic_logo.hpp"
#include "api/json_request.hpp"
#include "commands/command_arguments.hpp"

namespace quillora::account {

void register_clinic_logo_commands(Dispatcher& dispatcher, const AccountServices& services) {
  ApiClient& api = services.api;
  StagedLogoStore& staged_logos = services.staged_logos;
  const std::shared_ptr<FileDialogs>& dialogs = services.dialogs;
  dispatcher.add_task("pick_clinic_logo", without_arguments([&dialogs, &staged_logos]() {
                        return pick_clinic_logo(dialogs.get(), staged_logos);
                      }));

  dispatcher.add_task("upload_clinic_logo", with_argument<Uuid>("id", [&api, &staged_logos](const Uuid& id) {
                        return upload_clinic_logo(api, staged_logos, id);
                      }));

  dispatcher.add_task(
      "get_clinic_logo",
      with_argument<Uuid>("clinicId", [&api](const Uuid& clinic_id) -> CmdResult<nlohmann::json> {
        auto url = clinic_logo_data_url(api, clinic_id);
        if (!url) return std::move(url).error();
        return nlohmann::json(std::move(url).value());
      }));

  // The body is JSON null, as the service expects of this deletion; the staged logo stays.
  dispatcher.add_task("delete_clinic_logo", without_arguments([&api]() {
                        return send_json_request(api, http::Method::Delete, "me/clinic/logo",
                                                 nlohmann::json(nullptr));
                      }));
}

}  // namespace quillora::account
