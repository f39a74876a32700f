#pragma once
// One registration per group of account commands; register_account_commands calls them all.
#include "account/account_commands.hpp"
#include "commands/dispatcher.hpp"

namespace quillora::account {

void register_profile_commands(Dispatcher& dispatcher, const AccountServices& services);
void register_clinic_commands(Dispatcher& dispatcher, const AccountServices& services);
void register_clinic_logo_commands(Dispatcher& dispatcher, const AccountServices& services);
void register_patient_commands(Dispatcher& dispatcher, const AccountServices& services);
void register_equipment_commands(Dispatcher& dispatcher, const AccountServices& services);

}  // namespace quillora::account
