// The in-memory demo of the report service, registered on a Server.
#pragma once

#include <cstddef>
#include <memory>

#include "account_book.hpp"
#include "fake_service/server.hpp"

namespace quillora::fake::demo {

struct DemoState;

struct DemoOptions {
  SeededRecords seeded;
};

// Registers every demo route. The returned state is shared with the handlers; tests use it to
// inspect accounts or move the clock.
std::shared_ptr<DemoState> install_demo_service(Server& server, const DemoOptions& options = {});

}  // namespace quillora::fake::demo
