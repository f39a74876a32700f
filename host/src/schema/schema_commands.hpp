#pragma once
// The command that hands the front end its report schema.
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"

namespace quillora {

struct SchemaServices {
  ApiClient& api;
};

// get_report_schema: a task, no arguments.
void register_schema_commands(Dispatcher& dispatcher, const SchemaServices& services);

}  // namespace quillora
