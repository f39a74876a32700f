/*
 * Carries a command from the page to the router and its answer back. handle gathers the request's
 * facts into an IpcRequestView for the gate, wraps an admitted request in a PendingCall, and gives
 * the router a responder that shares it, so the answer may come after handle has returned.
 * PendingCall lets one answer through and posts it to the main loop; PageChannelSink posts channel
 * items there too, so neither calls WebKit from the thread that produced the result.
 */
#include "shell/gtk/ipc_bridge.hpp"

#include <atomic>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "shell/bridge/page_script.hpp"
#include "shell/gtk/scheme_responses.hpp"

namespace quillora::shell {
namespace {

// A command's arguments never come near this; the limit only keeps a runaway page in check.
constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;

// An empty origin leaves Access-Control-Allow-Origin out, which is how handle answers a refused
// request: its origin is not echoed back.
ResponseHeaders answer_headers(const std::string& origin) {
  ResponseHeaders headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
  if (!origin.empty()) headers.emplace_back("Access-Control-Allow-Origin", origin);
  return headers;
}

void refuse(WebKitURISchemeRequest* request, const std::string& origin) {
  finish_scheme_request(request, 403, answer_headers(origin),
                        std::make_shared<const std::string>(json::write(nlohmann::json("forbidden"))));
}

// One call waiting for its answer. Whoever holds the last reference without having answered
// answers with an internal failure, so the page never waits forever.
class PendingCall {
 public:
  // Takes a reference of its own because the request is finished after handle returns; the work
  // queued by post releases it.
  PendingCall(MainLoopQueue& queue, WebKitURISchemeRequest* request, std::string origin)
      : queue_(queue),
        request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        origin_(std::move(origin)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  ~PendingCall() {
    if (!answered_.exchange(true)) {
      post(false, json::write(nlohmann::json("the command ended without an answer")));
    }
  }

  void answer(bool ok, std::string json_text) {
    // The exchange lets one caller through, whichever thread it is on; a second answer is dropped,
    // since it would finish the request and release its reference twice.
    if (answered_.exchange(true)) return;
    post(ok, std::move(json_text));
  }

 private:
  void post(bool ok, std::string json_text) {
    // Captures copies of the members and not `this`: when the destructor posts, the object is gone
    // before the work runs.
    queue_.post([request = request_, origin = origin_, ok, text = std::move(json_text)]() mutable {
      finish_scheme_request(request, ok ? 200 : 400, answer_headers(origin),
                            std::make_shared<const std::string>(std::move(text)));
      g_object_unref(request);
    });
  }

  MainLoopQueue& queue_;
  WebKitURISchemeRequest* request_;
  std::string origin_;
  std::atomic<bool> answered_{false};
};

class PageChannelSink final : public ChannelSink {
 public:
  PageChannelSink(MainLoopQueue& queue, IpcBridge::ViewSource view) : queue_(queue), view_(std::move(view)) {}

  void deliver(std::uint64_t callback_id, std::string item_json) override {
    queue_.post([view_source = view_, callback_id, item = std::move(item_json)] {
      // Asked for when the work runs, not when it is posted, since the window may have closed in
      // between; the item is then dropped.
      WebKitWebView* view = view_source();
      if (!view) return;
      GVariantBuilder arguments;
      g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
      // A double arrives as a JavaScript number, exact for ids up to 2^53.
      g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_double(static_cast<double>(callback_id)));
      g_variant_builder_add(&arguments, "{sv}", "item", g_variant_new_string(item.c_str()));
      webkit_web_view_call_async_javascript_function(
          view, kDeliverFunctionBody.data(), static_cast<gssize>(kDeliverFunctionBody.size()),
          g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

 private:
  MainLoopQueue& queue_;
  IpcBridge::ViewSource view_;
};

}  // namespace

// channels_ is built from the member main_view_, as the parameter has been moved from by then;
// main_view_ must stay declared before channels_.
IpcBridge::IpcBridge(MainLoopQueue& queue, IpcGate gate, CommandRouter& router, ViewSource main_view)
    : queue_(queue),
      gate_(std::move(gate)),
      router_(router),
      main_view_(std::move(main_view)),
      channels_(std::make_shared<PageChannelSink>(queue, main_view_)) {}

void IpcBridge::handle(WebKitURISchemeRequest* request) {
  const auto origin = request_header(request, "Origin");
  const auto token = request_header(request, std::string(kBridgeTokenHeader).c_str());
  const auto type = request_header(request, "Content-Type");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  WebKitWebView* view = main_view_();
  IpcRequestView checked{method ? method : "",
                         path ? path : "",
                         origin,
                         token,
                         type,
                         view && webkit_uri_scheme_request_get_web_view(request) == view};
  auto call = gate_.admit(checked);
  if (!call) return refuse(request, "");

  auto pending = std::make_shared<PendingCall>(queue_, request, call->origin);
  Responder respond = [pending](bool ok, std::string json_text) {
    pending->answer(ok, std::move(json_text));
  };
  // Borrows respond by reference, so it may be used only before respond is moved into route.
  const auto bridge_error = [&](const std::string& text) {
    respond(false, json::write(nlohmann::json(text)));
  };

  auto body = request_body(request, kBodyLimit);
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
