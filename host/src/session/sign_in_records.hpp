#pragma once
// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// The records of the sign-in commands, as the page sends them, and the bodies the service
// receives: the code request leaves an absent name, CRM or state out.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.hpp"
#include "json/record_body.hpp"
#include "util/uuid.hpp"

// clang-format off
namespace quillora {

struct WhatsAppCodeInput {
  std::string purpose;
  std::optional<std::string> full_name;
  std::optional<std::string> crm;
  std::optional<std::string> crm_uf;
  std::string phone_e164;

  static constexpr std::string_view record_name = "WhatsAppCodeInput";
  static constexpr auto fields() {
    using R = WhatsAppCodeInput;
    return std::make_tuple(
        json::field("purpose", &R::purpose),
        json::field("fullName", &R::full_name),
        json::field("crm", &R::crm),
        json::field("crmUf", &R::crm_uf),
        json::field("phoneE164", &R::phone_e164));
  }
  static constexpr auto body_fields() {
    using R = WhatsAppCodeInput;
    return std::make_tuple(
        json::field("purpose", &R::purpose),
        json::field("full_name", &R::full_name),
        json::field("crm", &R::crm),
        json::field("crm_uf", &R::crm_uf),
        json::field("phone_e164", &R::phone_e164));
  }
  // Its body leaves an absent field out, rather than sending null.
  static constexpr bool absent_left_out = true;
};

struct WhatsAppVerification {
  Uuid challenge_id;
  std::string code;

  static constexpr std::string_view record_name = "WhatsAppVerification";
  static constexpr auto fields() {
    using R = WhatsAppVerification;
    return std::make_tuple(
        json::field("challengeId", &R::challenge_id),
        json::field("code", &R::code));
  }
  static constexpr auto body_fields() {
    using R = WhatsAppVerification;
    return std::make_tuple(
        json::field("challenge_id", &R::challenge_id),
        json::field("code", &R::code));
  }
};

struct LoginInput {
  std::string crm;
  std::string crm_uf;
  std::string access_code;

  static constexpr std::string_view record_name = "LoginInput";
  static constexpr auto fields() {
    using R = LoginInput;
    return std::make_tuple(
        json::field("crm", &R::crm),
        json::field("crmUf", &R::crm_uf),
        json::field("accessCode", &R::access_code));
  }
  static constexpr auto body_fields() {
    using R = LoginInput;
    return std::make_tuple(
        json::field("crm", &R::crm),
        json::field("crm_uf", &R::crm_uf),
        json::field("access_code", &R::access_code));
  }
};

}  // namespace quillora
// clang-format on
