// The signed-in doctor's own account.
#include "routes.hpp"

namespace quillora::fake::demo {

void add_account_routes(Server& server, std::shared_ptr<DemoState> state) {
  server.on("GET", "/me", authorized(state, [](DemoState&, Account& account, const Request&) {
              return json_reply(200, {{"user", user_json(account)},
                                      {"needs_onboarding", !account.onboarded},
                                      {"phone_e164", account.phone_e164 ? nlohmann::json(*account.phone_e164)
                                                                        : nlohmann::json(nullptr)}});
            }));
  server.on("DELETE", "/me/account", authorized(state, [](DemoState& s, Account& account, const Request&) {
              const std::string id = account.id;  // `account` dies with the erase below
              forget_account(s, id);
              return no_content();
            }));
}

}  // namespace quillora::fake::demo
