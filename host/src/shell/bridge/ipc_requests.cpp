/*
 * Turns an admitted page request into a routed command with one later answer. `handle` asks the
 * gate, reads the body, gives the request to a PendingAnswer and routes with a Responder that
 * shares it. Failures after the gate use that Responder too, so they are posted through the loop,
 * while a refusal finishes at once.
 */
#include "shell/bridge/ipc_requests.hpp"

#include "json/parse.hpp"
#include "json/write.hpp"
#include "shell/bridge/pending_answer.hpp"

namespace quillora::shell {
namespace {

// A command's arguments never come near this; the limit only keeps a runaway page in check.
constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;

}  // namespace

IpcRequests::IpcRequests(MainLoop& loop, IpcGate gate, CommandRouter& router, PageViewSource main_view)
    : loop_(loop),
      gate_(std::move(gate)),
      router_(router),
      channels_(std::make_shared<PageChannels>(loop, std::move(main_view))) {}

void IpcRequests::handle(std::shared_ptr<SchemeRequest> request) {
  // These locals own the text that `checked` only views, so they must outlive `admit`.
  const auto origin = request->header("Origin");
  const auto token = request->header(kBridgeTokenHeader);
  const auto type = request->header("Content-Type");
  const std::string method = request->method();
  const std::string path = request->path();
  const IpcRequestView checked{method, path, origin, token, type, request->from_main_view()};
  auto call = gate_.admit(checked);
  if (!call) {
    return request->finish({403, answer_headers(""),
                            std::make_shared<const std::string>(json::write(nlohmann::json("forbidden")))});
  }

  // Read before the next line moves `request` away.
  auto body = request->body(kBodyLimit);
  auto pending = std::make_shared<PendingAnswer>(loop_, std::move(request), call->origin);
  // Each copy of the Responder keeps `pending` alive; when the last one goes unanswered, its
  // destructor answers with a failure.
  Responder respond = [pending](bool ok, std::string json_text) {
    pending->answer(ok, std::move(json_text));
  };
  const auto bridge_error = [&](const std::string& text) {
    respond(false, json::write(nlohmann::json(text)));
  };

  if (!body) return bridge_error("the arguments of command `" + call->command + "` could not be read");
  const Caller caller{"main", true};
  if (!call->json_payload) {
    return router_.route(CommandArgs::bytes_payload(call->command), caller, true, std::move(respond));
  }
  auto document = std::make_shared<json::Document>();
  if (!json::parse(*body, *document)) {
    return bridge_error("the arguments of command `" + call->command + "` are not JSON");
  }
  router_.route(CommandArgs(call->command, std::move(document), channels_), caller, true, std::move(respond));
}

}  // namespace quillora::shell
