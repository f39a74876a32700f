#pragma once
// The service's session reply and what the front end is shown of it (never a token).
#include <cstdint>
#include <optional>
#include <string>

#include "error/command_error.hpp"
#include "http/http_client.hpp"

namespace quillora {

struct UserView {
  std::string id;
  std::optional<std::string> full_name;
  std::optional<std::string> crm;
  std::optional<std::string> crm_uf;
  std::optional<std::string> rqe;
  std::optional<std::string> specialty;
  std::string role;
};

struct SessionWire {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_in_seconds = 0;
  bool needs_onboarding = false;
  UserView user;
};

struct SessionView {
  UserView user;
  bool needs_onboarding = false;
  std::int64_t expires_in_seconds = 0;

  static SessionView from_wire(const SessionWire& wire);
  // {"user":{"id","fullName","crm","crmUf","rqe","specialty","role"},"needsOnboarding",
  //  "expiresInSeconds"}, in that order, absent values as null.
  std::string to_json_text() const;
};

// A 2xx reply read whole and parsed as a session; a refusal through error_from_response.
CmdResult<SessionWire> decode_session(const http::Response& reply);

}  // namespace quillora
