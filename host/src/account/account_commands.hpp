#pragma once
#include <memory>

#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "logo/staged_logo_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

// The physician's account over the service's "me" resources: profile, signature, reference
// preferences, ledger, clinics and their logos, patients, the review's patient, equipment.
struct AccountServices {
  ApiClient& api;
  StagedLogoStore& staged_logos;  // the clinic logo picked last, until uploaded
  // Set by the shell after the commands are registered; empty until then.
  const std::shared_ptr<FileDialogs>& dialogs;
};

void register_account_commands(Dispatcher& dispatcher, const AccountServices& services);

}  // namespace quillora
