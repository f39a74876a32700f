#pragma once
// One registration per group of account commands; register_account_commands calls them all.
#include "commands/dispatcher.hpp"

namespace quillora::account {

void register_profile_commands(Dispatcher& dispatcher);
void register_clinic_commands(Dispatcher& dispatcher);
void register_clinic_logo_commands(Dispatcher& dispatcher);
void register_patient_commands(Dispatcher& dispatcher);
void register_equipment_commands(Dispatcher& dispatcher);

}  // namespace quillora::account
