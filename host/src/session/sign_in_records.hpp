#pragma once
// The records of the sign-in commands: what the page sends and what the service answers.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "json/read.hpp"
#include "util/uuid.hpp"

namespace quillora {

struct WhatsAppCodeInput {
  std::string purpose;
  std::optional<std::string> full_name;
  std::optional<std::string> crm;
  std::optional<std::string> crm_uf;
  std::string phone_e164;

  static constexpr std::string_view record_name = "WhatsAppCodeInput";
  static constexpr auto fields() {
    return std::make_tuple(json::field("purpose", &WhatsAppCodeInput::purpose),
                           json::field("fullName", &WhatsAppCodeInput::full_name),
                           json::field("crm", &WhatsAppCodeInput::crm),
                           json::field("crmUf", &WhatsAppCodeInput::crm_uf),
                           json::field("phoneE164", &WhatsAppCodeInput::phone_e164));
  }
};

struct WhatsAppVerification {
  Uuid challenge_id;
  std::string code;

  static constexpr std::string_view record_name = "WhatsAppVerification";
  static constexpr auto fields() {
    return std::make_tuple(json::field("challengeId", &WhatsAppVerification::challenge_id),
                           json::field("code", &WhatsAppVerification::code));
  }
};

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

struct LoginInput {
  std::string crm;
  std::string crm_uf;
  std::string access_code;

  static constexpr std::string_view record_name = "LoginInput";
  static constexpr auto fields() {
    return std::make_tuple(json::field("crm", &LoginInput::crm), json::field("crmUf", &LoginInput::crm_uf),
                           json::field("accessCode", &LoginInput::access_code));
  }
};

}  // namespace quillora
