#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// The physician's account over the service's "me" resources: profile, signature, reference
// preferences, ledger, clinics and their logos, patients, the review's patient, equipment.
void register_account_commands(Dispatcher& dispatcher);

}  // namespace quillora
