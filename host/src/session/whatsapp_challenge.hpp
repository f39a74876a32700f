#pragma once
// The service's answer to a request for a sign-in code, as the host reads it.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.hpp"
#include "util/uuid.hpp"

namespace quillora {

struct WhatsAppChallenge {
  Uuid challenge_id;
  std::uint32_t expires_in_seconds = 0;
  std::uint32_t resend_after_seconds = 0;
  std::string phone_hint;

  static constexpr std::string_view record_name = "WhatsAppChallenge";
  static constexpr auto fields() {
    return std::make_tuple(json::field("challenge_id", &WhatsAppChallenge::challenge_id),
                           json::field("expires_in_seconds", &WhatsAppChallenge::expires_in_seconds),
                           json::field("resend_after_seconds", &WhatsAppChallenge::resend_after_seconds),
                           json::field("phone_hint", &WhatsAppChallenge::phone_hint));
  }
};

}  // namespace quillora
