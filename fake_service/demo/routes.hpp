// One registration function per area of the demo service.
#pragma once

#include <memory>

#include "account_book.hpp"
#include "demo_state.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::demo {

void add_auth_routes(Server& server, std::shared_ptr<DemoState> state);  // /auth/...
// The account book is shared: reports are paid from the balance the profile shows.
void add_account_routes(Server& server, std::shared_ptr<DemoState> state,
                        std::shared_ptr<AccountBook> book);  // /me...
void add_report_routes(Server& server, std::shared_ptr<DemoState> state,
                       std::shared_ptr<AccountBook> book);                    // reports, templates, training
void add_schema_routes(Server& server);                                       // /report-schema
void add_dictation_routes(Server& server, std::shared_ptr<DemoState> state);  // the /me/dictation socket

}  // namespace quillora::fake::demo
