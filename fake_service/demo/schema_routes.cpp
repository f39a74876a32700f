// The report schema the service hands out: the same document the program carries, so a
// demo run exercises the fetched path and still shows the compiled-in fields.
#include <string>

#include "routes.hpp"
#include "schema/embedded_schema.hpp"

namespace quillora::fake::demo {

void add_schema_routes(Server& server) {
  server.on("GET", "/report-schema", [](const Request&) {
    return Reply::json(200, std::string(quillora::schema::report_schema_json()));
  });
}

}  // namespace quillora::fake::demo
