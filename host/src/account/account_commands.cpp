#include "account/account_commands.hpp"

#include "account/account_areas.hpp"

namespace quillora {

void register_account_commands(Dispatcher& dispatcher) {
  account::register_profile_commands(dispatcher);
  account::register_clinic_commands(dispatcher);
  account::register_clinic_logo_commands(dispatcher);
  account::register_patient_commands(dispatcher);
  account::register_equipment_commands(dispatcher);
}

}  // namespace quillora
