#include "demo_service.hpp"

#include "demo_state.hpp"
#include "routes.hpp"

namespace quillora::fake::demo {
namespace {

// A doctor who finished onboarding, so that the returning-user path can be shown by phone
// (+5511999990000) or by CRM (123456-SP).
void seed(DemoState& state) {
  Account& account = create_account(state);
  account.phone_e164 = "+5511999990000";
  account.full_name = "Dra. Marina Castro";
  account.crm = "123456";
  account.crm_uf = "SP";
  account.specialty = "Radiologia e Diagnóstico por Imagem";
  account.onboarded = true;
}

}  // namespace

std::shared_ptr<DemoState> install_demo_service(Server& server, const DemoOptions& options) {
  auto state = std::make_shared<DemoState>();
  seed(*state);
  add_auth_routes(server, state);
  auto accounts = std::make_shared<AccountBook>(options.seeded);
  add_account_routes(server, state, accounts);
  add_report_routes(server, state, accounts);
  add_schema_routes(server);
  add_dictation_routes(server, state);
  return state;
}

}  // namespace quillora::fake::demo
