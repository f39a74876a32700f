/*
 * Reads the service's session reply and prepares the part of it the front end gets. decode_session
 * sorts out refusals and incomplete bodies, then fills a SessionWire with the help of the
 * RecordSpec tables. SessionView::from_wire copies the user and the two plain values, leaving both
 * tokens behind, and to_json_text writes that copy out.
 */
#include "api/session.hpp"

#include "api/service_error.hpp"
#include "json/read.hpp"
#include "json/write.hpp"

namespace quillora::json {

// These are the service's snake_case keys. The front end's camelCase keys are written separately
// in to_json_text, so a new user field has to be added in both places.
template <>
struct RecordSpec<UserView> {
  static constexpr std::string_view name = "UserView";
  static constexpr auto fields() {
    return std::make_tuple(field("id", &UserView::id), field("full_name", &UserView::full_name),
                           field("crm", &UserView::crm), field("crm_uf", &UserView::crm_uf),
                           field("rqe", &UserView::rqe), field("specialty", &UserView::specialty),
                           field("role", &UserView::role));
  }
};

template <>
struct RecordSpec<SessionWire> {
  static constexpr std::string_view name = "SessionWire";
  static constexpr auto fields() {
    return std::make_tuple(field("access_token", &SessionWire::access_token),
                           field("refresh_token", &SessionWire::refresh_token),
                           field("expires_in_seconds", &SessionWire::expires_in_seconds),
                           field("needs_onboarding", &SessionWire::needs_onboarding),
                           field("user", &SessionWire::user));
  }
};

}  // namespace quillora::json

namespace quillora {
namespace {

json::ordered_json optional_text(const std::optional<std::string>& value) {
  return value ? json::ordered_json(*value) : json::ordered_json(nullptr);
}

}  // namespace

SessionView SessionView::from_wire(const SessionWire& wire) {
  // Filled by position, so the order must follow the members of SessionView.
  return SessionView{wire.user, wire.needs_onboarding, wire.expires_in_seconds};
}

std::string SessionView::to_json_text() const {
  // ordered_json keeps the order of insertion, so the order of these assignments is the order of
  // the output.
  json::ordered_json u = json::ordered_json::object();
  u["id"] = user.id;
  u["fullName"] = optional_text(user.full_name);
  u["crm"] = optional_text(user.crm);
  u["crmUf"] = optional_text(user.crm_uf);
  u["rqe"] = optional_text(user.rqe);
  u["specialty"] = optional_text(user.specialty);
  u["role"] = user.role;
  json::ordered_json out = json::ordered_json::object();
  out["user"] = std::move(u);
  out["needsOnboarding"] = needs_onboarding;
  out["expiresInSeconds"] = expires_in_seconds;
  return json::write(out);
}

CmdResult<SessionWire> decode_session(const http::Response& reply) {
  // The status is tested first, so a refusal is reported as such even when its body is incomplete.
  if (reply.status < 200 || reply.status > 299) return error_from_response(reply);
  if (reply.body_state != http::BodyState::complete) return errors::invalid_server_response();
  json::Document doc;
  SessionWire session;
  // The two results read in opposite ways: parse is true on success, read_document on failure.
  if (!json::parse(reply.body, doc) || json::read_document(doc, session)) {
    return errors::invalid_server_response();
  }
  return session;
}

}  // namespace quillora
