// The page's copy of its state in the host's memory, and why the page was loaded again.
#include "page_keep/page_keep_commands.hpp"

#include <nlohmann/json.hpp>

#include "commands/command_arguments.hpp"

namespace quillora {
namespace {

CommandError copy_too_large() {
  return {"invalid_request",
          "A cópia da tela aberta passou do limite que o Quillora guarda na memória; ela não foi "
          "guardada."};
}

Outcome keep_page_copy(ApiClient& api, PageKeep& keep, const std::optional<std::string>& copy) {
  const auto session = api.access_token();
  // Outside a signed-in session nothing is kept: there is no review to take up again.
  if (!copy || !session) {
    keep.drop();
    return answer_null();
  }
  // The limit is inclusive: 4194304 bytes are kept, one more is refused. A refusal returns before
  // keep(), so the copy kept earlier stays.
  if (copy->size() > PageKeep::kCopyLimit) return copy_too_large();
  // Tagged with the generation read above, which lets page_copy tell this session's copy from an
  // ended one's.
  keep.keep(*copy, session->generation);
  return answer_null();
}

Outcome page_copy(ApiClient& api, PageKeep& keep) {
  nlohmann::json out = {{"restart", nullptr}, {"copy", nullptr}};
  // Taken before the session is looked at, so the reason is reported even when nobody is signed
  // in. The next page_copy answers null unless another restart was noted.
  if (const auto restart = keep.take_restart()) out["restart"] = std::string(page_restart_code(*restart));
  const auto session = api.access_token();
  if (!session) {
    keep.drop();
  } else if (auto copy = keep.copy_of(session->generation)) {
    out["copy"] = std::move(*copy);
  }
  return answer(out);
}

}  // namespace

void register_page_keep_commands(Dispatcher& dispatcher, const PageKeepServices& services) {
  // The handlers capture the referenced objects, not `services`, so api and keep must live as long
  // as the handlers can run.
  ApiClient& api = services.api;
  PageKeep& keep = services.keep;
  dispatcher.add_immediate("keep_page_copy",
                           [&api, &keep](const CommandArgs& args, const Caller&) -> Outcome {
                             auto copy = args.get_optional<std::string>("copy");
                             // The outer result carries an argument error; the optional inside it
                             // may be empty, which keep_page_copy takes as a request to drop.
                             if (!copy) return std::move(copy).error();
                             return keep_page_copy(api, keep, *copy);
                           });
  dispatcher.add_immediate("page_copy", without_arguments([&api, &keep] { return page_copy(api, keep); }));
}

}  // namespace quillora
