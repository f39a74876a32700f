#include "shell/bridge/pending_answer.hpp"

#include "json/write.hpp"

namespace quillora::shell {

HeaderPairs answer_headers(const std::string& origin) {
  HeaderPairs headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
  if (!origin.empty()) headers.emplace_back("Access-Control-Allow-Origin", origin);
  return headers;
}

PendingAnswer::~PendingAnswer() {
  if (!answered_.exchange(true))
    post(false, json::write(nlohmann::json("the command ended without an answer")));
}

void PendingAnswer::answer(bool ok, std::string json_text) {
  if (answered_.exchange(true)) return;
  post(ok, std::move(json_text));
}

// Reached once. The request goes with the work, so the engine's request is let go on the main
// loop, after it is finished, whichever thread answered.
void PendingAnswer::post(bool ok, std::string json_text) {
  loop_.post([request = std::move(request_), headers = answer_headers(origin_), ok,
              text = std::move(json_text)]() mutable {
    request->finish({static_cast<std::uint16_t>(ok ? 200 : 400), std::move(headers),
                     std::make_shared<const std::string>(std::move(text))});
  });
}

}  // namespace quillora::shell
