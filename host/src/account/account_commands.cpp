/*
 * Registers the account commands group by group on one dispatcher, handing each group the same
 * services; a new group needs its call added here.
 */
#include "account/account_commands.hpp"

#include "account/account_areas.hpp"

namespace quillora {

void register_account_commands(Dispatcher& dispatcher, const AccountServices& services) {
  account::register_profile_commands(dispatcher, services);
  account::register_clinic_commands(dispatcher, services);
  account::register_clinic_logo_commands(dispatcher, services);
  account::register_patient_commands(dispatcher, services);
  account::register_equipment_commands(dispatcher, services);
}

}  // namespace quillora
