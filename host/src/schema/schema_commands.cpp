/*
 * Registers a task that turns a schema fetch into JSON text or a Refusal; the captured ApiClient
 * must outlive the registered task.
 */
#include "schema/schema_commands.hpp"

#include "schema/schema_fetch.hpp"

namespace quillora {

void register_schema_commands(Dispatcher& dispatcher, const SchemaServices& services) {
  ApiClient& api = services.api;
  dispatcher.add_task("get_report_schema", [&api](const CommandArgs&, const Caller&) -> Outcome {
    auto reply = schema::fetch_report_schema(api);
    if (!reply) return Refusal(reply.error());
    return schema::reply_json_text(*reply);
  });
}

}  // namespace quillora
