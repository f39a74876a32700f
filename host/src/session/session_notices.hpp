#pragma once
// What the host tells the signed-in page about its session by itself, on the channel the page
// keeps open for that session: that the keyring could not keep the session, told once.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/channel.hpp"

namespace quillora {

inline constexpr std::string_view kUnstoredSessionNotice =
    "O cofre seguro do sistema não guardou a sessão. Você pode continuar trabalhando; na próxima "
    "vez que abrir o Quillora, será preciso entrar novamente.";

class SessionNotices {
 public:
  // The page's channel of a new session; the one before ends. A notice told while no page
  // listened is sent now when `still_true`.
  void watch(Channel channel, bool still_true);
  void tell(std::string_view message);

 private:
  std::mutex lock_;
  std::optional<Channel> channel_;
  std::optional<std::string> untold_;
};

}  // namespace quillora
