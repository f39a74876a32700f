/*
 * Builds the application state: it refuses a blank address, creates the API client and sets a
 * network watch on that client's HTTP layer.
 */
#include "app/app_state.hpp"

#include <cctype>

namespace quillora {

CmdResult<std::unique_ptr<AppState>> AppState::create(std::string_view api_base_url,
                                                      std::shared_ptr<SecureStore> store,
                                                      http::Settings settings) {
  std::string_view trimmed = api_base_url;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
    trimmed.remove_prefix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
    trimmed.remove_suffix(1);
  // trimmed serves only this test, which gives a blank address its own message; ApiClient::create
  // receives the text as it came.
  if (trimmed.empty()) {
    return CommandError("invalid_configuration",
                        "A URL segura do Quillora não foi configurada neste pacote.");
  }
  auto api = ApiClient::create(api_base_url, std::move(store), std::move(settings));
  if (!api) return std::move(api).error();
  auto state = std::make_unique<AppState>();
  state->api = std::move(api).value();
  // Needs the client's http(), so api has to be set first.
  state->network_watch = std::make_unique<http::NetworkChangeWatch>(state->api->http());
  return state;
}

}  // namespace quillora
