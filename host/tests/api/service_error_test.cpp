/*
 * Checks how a response with an error status becomes the command error that the page receives, and
 * how such an error is written as text. A table row goes from status and body through reply(),
 * error_from_response(), to_json() and json::write(), and the resulting text is compared whole. A
 * body of the expected shape supplies the code, message and issues; otherwise the status picks a
 * default code and text. The other tests cover a body marked as failed and errors made with no
 * response behind them. The tests share no state.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/service_error.hpp"
#include "json/write.hpp"

namespace quillora {
namespace {

// The state defaults to complete, so the table's rows are judged on status and body alone; a test
// of a failed body has to pass the state itself.
http::Response reply(int status, std::string body, http::BodyState state = http::BodyState::complete) {
  http::Response r;
  r.status = status;
  r.body = std::move(body);
  r.body_state = state;
  return r;
}

// An array body is read by position as code, message and optional issues, so two or three elements
// are accepted while one or four fall back to the status's default. An object needs both error and
// message as texts. Unknown keys are ignored, but a repeated key or anything after the JSON value
// rejects the whole body.
TEST(ErrorFromResponse, DefaultsAndServiceBodies) {
  struct Case {
    int status;
    std::string body;
    std::string json;  // the command error as the page receives it
  };
  // 429, 413 and 401 have default texts of their own; the other statuses here share the
  // server_error text. The status is kept as received in both cases, so 418 with an empty body
  // gives server_error with status 418.
  const Case cases[] = {
      {429, "",
       R"({"code":"too_many_requests","message":"Muitas tentativas. Aguarde um pouco e tente novamente.","status":429})"},
      {413, "<html>", R"({"code":"bad_request","message":"O arquivo excede o limite aceito.","status":413})"},
      {401, "", R"({"code":"unauthorized","message":"Entre novamente para continuar.","status":401})"},
      {500, "  ",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":500})"},
      {418, "",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":418})"},
      {409, R"({"error":"emission_conflict","message":"Já emitido."})",
       R"({"code":"emission_conflict","message":"Já emitido.","status":409})"},
      {422, R"({"error":"missing_required_fields","message":"Faltam campos.","issues":[{"field":"a"}]})",
       R"({"code":"missing_required_fields","issues":[{"field":"a"}],"message":"Faltam campos.","status":422})"},
      {401, R"({"error":"device_revoked","message":"Dispositivo removido."})",
       R"({"code":"device_revoked","message":"Dispositivo removido.","status":401})"},
      {400, R"({"error":"x","message":"y"} {"a":1})",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      {400, R"({"error":"x","message":"y","issues":null})", R"({"code":"x","message":"y","status":400})"},
      {400, R"({"error":"x"})",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      {400, R"({"error":"x","message":"y","extra":[1,2]})", R"({"code":"x","message":"y","status":400})"},
      {400, R"(["x","y"])", R"({"code":"x","message":"y","status":400})"},
      {400, R"(["x","y",{"k":1}])", R"({"code":"x","issues":{"k":1},"message":"y","status":400})"},
      {400, R"(["x"])",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      {400, R"(["x","y",1,2])",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      {400, R"({"error":"x","error":"z","message":"y"})",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      {400, R"({"error":1,"message":"y"})",
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":400})"},
      // The service's code stands as sent, a blank one too, with its message and issues; a 401
      // that names no code is not "unauthorized".
      {422, R"({"error":"","message":"Faltam campos.","issues":[{"field":"a"}]})",
       R"({"code":"","issues":[{"field":"a"}],"message":"Faltam campos.","status":422})"},
      {409, R"({"error":" ","message":"Já emitido."})",
       R"({"code":" ","message":"Já emitido.","status":409})"},
      {401, R"({"error":"","message":"Sessão encerrada."})",
       R"({"code":"","message":"Sessão encerrada.","status":401})"},
      // No text for the physician (Unicode white space counts as none): the code stays, the
      // status's text is shown.
      {429, R"({"error":"","message":""})",
       R"({"code":"","message":"Muitas tentativas. Aguarde um pouco e tente novamente.","status":429})"},
      {402, R"({"error":"insufficient_credits","message":" "})",
       R"({"code":"insufficient_credits","message":"O servidor não conseguiu concluir a solicitação.","status":402})"},
      {402, "{\"error\":\"insufficient_credits\",\"message\":\"\u00a0\\u3000\\t\"}",
       R"({"code":"insufficient_credits","message":"O servidor não conseguiu concluir a solicitação.","status":402})"},
      {401, R"({"error":"device_revoked","message":"\u00a0"})",
       R"({"code":"device_revoked","message":"Entre novamente para continuar.","status":401})"},
  };
  for (const auto& c : cases) {
    // Comparing the written text also fixes which keys are present and their order: issues is left
    // out when the body has none or sends null, never written as null.
    EXPECT_EQ(json::write(error_from_response(reply(c.status, c.body)).to_json()), c.json)
        << c.status << " " << c.body;
  }
}

TEST(ErrorFromResponse, UnreadableBodyKeepsTheDefault) {
  // This body is well formed and would give emission_conflict if it were complete, so only the
  // failed state can lead to the default.
  const auto error = error_from_response(
      reply(409, R"({"error":"emission_conflict","message":"x"})", http::BodyState::failed));
  EXPECT_EQ(error.code, "server_error");
  EXPECT_EQ(error.status, 409);
}

TEST(CommandErrorJson, HostMadeErrorHasOnlyCodeAndMessage) {
  // An error without a status or issues leaves both keys out of its JSON.
  EXPECT_EQ(json::write(CommandError("invalid_request", "Dados inválidos.").to_json()),
            R"({"code":"invalid_request","message":"Dados inválidos."})");
  // The debug text, unlike the JSON, does name the absent fields, as None.
  EXPECT_EQ(errors::unauthorized().debug(),
            "CommandError { code: \"unauthorized\", message: \"Entre novamente para continuar.\", "
            "status: None, issues: None }");
}

}  // namespace
}  // namespace quillora
