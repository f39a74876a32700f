// One registration function per area of the demo service.
#pragma once

#include <memory>

#include "demo_state.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::demo {

void add_auth_routes(Server& server, std::shared_ptr<DemoState> state);     // /auth/...
void add_account_routes(Server& server, std::shared_ptr<DemoState> state);  // /me...

}  // namespace quillora::fake::demo
