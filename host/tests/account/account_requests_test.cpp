// The request every account command sends, and the road every one of them shares: bearer
// token, one refresh and resend after a 401, and the reply or error as the page receives it.
#include <gtest/gtest.h>

#include "account/account_fixture.hpp"
#include "app/app_state.hpp"
#include "app/register_all.hpp"

namespace quillora::testing {
namespace {

// Runs a table of account commands against a fake service and compares what goes out and what
// comes back as exact text. The rows from every_command feed the request, no-session, refresh and
// error tests, so a command added there is checked on all of those paths at once. CamelCase input
// leaves as a snake_case body, and the reply or error returns to the caller as JSON with sorted
// keys. The server, api and token store live in the fixture and are shared by all commands of a
// test, so a loop that changes the session has to sign in again before the next call.
constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A row pairs a command and its JSON arguments with the request expected on the wire. The target
// includes the query string, and the body is compared as text, so key order and explicit nulls
// count.
struct Shape {
  std::string command, args, method, target;
  std::optional<std::string> body;  // exact JSON text; nothing: no body and no content type
};

// One call per command with its plainest arguments.
std::vector<Shape> every_command() {
  // A std::string, because the rows join it to string literals with +, which two char pointers do
  // not allow.
  const std::string id = kId;
  // Optional fields left out of the input still go out as explicit nulls, while archived defaults
  // to false: fullName "Ana" without a cpf becomes full_name "Ana" with cpf null. An empty string
  // stays distinct from null, so resolve_review_patient sends birthdate_iso as "" and an empty
  // search still sends q=. No body and the JSON text null differ too: archive_clinic sends
  // nothing, delete_patient sends null.
  return {
      {"get_me", "{}", "GET", "/me", std::nullopt},
      {"update_profile", R"({"input":{}})", "PUT", "/me",
       R"({"crm":null,"crm_uf":null,"full_name":null,"rqe":null,"specialty":null})"},
      {"get_doctor_signature", "{}", "GET", "/me/signature", std::nullopt},
      {"save_doctor_signature", R"({"input":null})", "PUT", "/me/signature", "null"},
      {"update_reference_preferences", R"({"input":{"preferences":{}}})", "PUT", "/me/reference-preferences",
       R"({"preferences":{}})"},
      {"get_ledger", "{}", "GET", "/me/ledger", std::nullopt},
      {"list_clinics", "{}", "GET", "/me/clinics", std::nullopt},
      {"create_clinic", "{}", "POST", "/me/clinics", std::nullopt},
      {"activate_clinic", R"({"id":")" + id + R"("})", "POST", "/me/clinics/" + id + "/activate",
       std::nullopt},
      {"archive_clinic", R"({"id":")" + id + R"("})", "DELETE", "/me/clinics/" + id, std::nullopt},
      {"update_clinic_by_id", R"({"id":")" + id + R"(","input":{}})", "PUT", "/me/clinics/" + id,
       R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
       R"("report_retention_years":null,"website":null,"whatsapp":null})"},
      {"update_clinic", R"({"input":{}})", "PUT", "/me/clinic",
       R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
       R"("report_retention_years":null,"website":null,"whatsapp":null})"},
      {"delete_clinic_logo", "{}", "DELETE", "/me/clinic/logo", "null"},
      {"search_patients", R"({"query":""})", "GET", "/me/patients?q=", std::nullopt},
      {"create_patient", R"({"input":{"fullName":"Ana","birthdateIso":"1990-05-17"}})", "POST",
       "/me/patients", R"({"birthdate_iso":"1990-05-17","cpf":null,"full_name":"Ana"})"},
      {"update_patient", R"({"id":")" + id + R"(","input":{"fullName":"Ana","birthdateIso":"1990-05-17"}})",
       "PUT", "/me/patients/" + id, R"({"birthdate_iso":"1990-05-17","cpf":null,"full_name":"Ana"})"},
      {"delete_patient", R"({"id":")" + id + R"("})", "DELETE", "/me/patients/" + id, "null"},
      {"resolve_review_patient",
       R"({"input":{"patientId":")" + id + R"(","fullName":"Ana","birthdateIso":"","reportKind":"abdome"}})",
       "POST", "/me/patients/resolve-review",
       R"({"birthdate_iso":"","cpf":null,"extracted_original":null,"extraction_proof":null,)"
       R"("full_name":"Ana","patient_id":")" +
           id + R"(","report_kind":"abdome"})"},
      {"create_equipment", R"({"input":{"manufacturer":"GE","model":"Logiq"}})", "POST", "/me/equipment",
       R"({"anvisa_registration":null,"archived":false,"asset_tag":null,"manufacturer":"GE",)"
       R"("model":"Logiq","serial_number":null})"},
      {"update_equipment", R"({"id":")" + id + R"(","input":{"manufacturer":"GE","model":"Logiq"}})", "PUT",
       "/me/equipment/" + id,
       R"({"anvisa_registration":null,"archived":false,"asset_tag":null,"manufacturer":"GE",)"
       R"("model":"Logiq","serial_number":null})"},
  };
}

// Names are looked up and no command is run, so the address given to the state is not contacted. A
// command left out of register_all_commands fails here by name.
TEST(AccountRegistration, EveryAccountCommandIsReachableFromTheProgramsDispatcher) {
  auto state = AppState::create("http://127.0.0.1:9/", std::make_shared<MemoryStore>());
  ASSERT_TRUE(state.ok());
  TaskPool pool;
  Dispatcher dispatcher(pool);
  register_all_commands(dispatcher, **state);
  // Added by hand because they have no row in the table: they deal with files and image bytes, not
  // one plain JSON exchange.
  std::vector<std::string> names = {"pick_clinic_logo", "upload_clinic_logo", "get_clinic_logo"};
  for (const auto& shape : every_command()) names.push_back(shape.command);
  for (const auto& name : names) EXPECT_TRUE(dispatcher.has(name)) << name;
}

class AccountRequests : public AccountTest {};

// One sign-in serves the whole loop, since a successful call leaves the access token as it was.
// The request log is emptied before each call so that sent() speaks of that command alone.
TEST_F(AccountRequests, EachCommandSendsItsOneRequestAndAnswersTheReplyWithSortedKeys) {
  sign_in();
  for (const auto& shape : every_command()) {
    SCOPED_TRACE(shape.command);
    server_->clear_requests();
    const Answer answer = call(shape.command, shape.args);
    ASSERT_TRUE(answer.handled);
    EXPECT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, kUnscriptedAnswer);
    const fake::Request request = sent();
    const Carried got = carried(request);
    EXPECT_EQ(got.method, shape.method);
    EXPECT_EQ(got.target, shape.target);
    EXPECT_EQ(got.json_body, shape.body);
    // Fatal, because the next line dereferences the pointer and a missing header would crash the
    // run.
    ASSERT_NE(request.header("authorization"), nullptr);
    EXPECT_EQ(*request.header("authorization"), "Bearer access-1");
  }
}

// The error is made before any request exists, so it has no status field, unlike a refusal from
// the service. The log is not cleared inside the loop, so the one check at the end covers all the
// commands.
TEST_F(AccountRequests, WithoutASessionNothingIsSent) {
  for (const auto& shape : every_command()) {
    SCOPED_TRACE(shape.command);
    const Answer answer = call(shape.command, shape.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, R"({"code":"unauthorized","message":"Entre novamente para continuar."})");
  }
  EXPECT_TRUE(nothing_sent());
}

// A service that refuses the first token: each command is resent once with the renewed one,
// or, when the renewed one is refused too, ends the session.
TEST_F(AccountRequests, A401IsRefreshedAndResentOnceAndASecondOneSignsOut) {
  for (const bool accepts_renewed : {true, false}) {
    for (const auto& shape : every_command()) {
      SCOPED_TRACE(shape.command + (accepts_renewed ? " (renewed token accepted)" : " (refused twice)"));
      // Needed on every pass, because the command before it left the token at "new" or ended the
      // session. Starting from "new", the next command would be accepted at once and send one
      // request, not three.
      sign_in("old", "refresh-1");
      refresh_gives("new", "refresh-2");
      // The token alone decides: "old" gets a 401 in both rounds, while "new" gets a 200 in the
      // first round and a second 401 in the other.
      server_->fallback([accepts_renewed](const fake::Request& r) {
        const bool fresh = *r.header("authorization") == "Bearer new";
        return fresh && accepts_renewed ? fake::Reply::json(200, R"({"done":true})")
                                        : fake::Reply::json(401, R"({"error":"unauthorized","message":"x"})");
      });
      server_->clear_requests();
      const Answer answer = call(shape.command, shape.args);
      const auto requests = server_->requests();
      // Exactly three also shows that a second 401 starts no further refresh. The check is fatal
      // because the lines below index the list.
      ASSERT_EQ(requests.size(), 3u);  // the request, the refresh, the resend
      EXPECT_EQ(requests[1].target, "/auth/refresh");
      EXPECT_EQ(requests[2].target, shape.target);
      // The resend carries the same bytes, so the body has to outlive the first attempt.
      EXPECT_EQ(requests[2].body, requests[0].body);
      if (accepts_renewed) {
        EXPECT_TRUE(answer.ok) << answer.json;
        EXPECT_EQ(answer.json, R"({"done":true})");
        // A renewal replaces both tokens: the access token held by the api and the refresh token
        // kept in the store.
        EXPECT_EQ(api().access_token()->value, "new");
        EXPECT_EQ(store_->token(), "refresh-2");
      } else {
        EXPECT_EQ(answer.json, R"({"code":"unauthorized","message":"Entre novamente para continuar."})");
        // The session and the stored token are both gone, although the refresh itself succeeded
        // and had just supplied refresh-2.
        EXPECT_FALSE(api().has_session());
        EXPECT_FALSE(store_->token().has_value());
      }
    }
  }
}

TEST_F(AccountRequests, ServiceRepliesBecomeTheErrorsThePageShows) {
  struct Case {
    std::string label;
    fake::Reply reply;
    std::string answer;
  };
  fake::Reply dropped;
  dropped.drop_connection = true;
  // A 200 is not enough: an empty or non-JSON success is an error of its own. For a refusal, the
  // service's error field becomes code, its message and issues are passed on and the HTTP status
  // is added, so "duplicate" with 422 gives code "duplicate" and status 422. Without a body, 503
  // falls back to server_error. A dropped connection has no status to report.
  const std::vector<Case> cases = {
      {"success without a body", fake::Reply::text(200, "", "application/json"),
       R"({"code":"invalid_server_response","message":"O servidor devolveu uma resposta incompatível com esta versão do aplicativo."})"},
      {"success that is not JSON", fake::Reply::text(200, "<html>", "text/html"),
       R"({"code":"invalid_server_response","message":"O servidor devolveu uma resposta incompatível com esta versão do aplicativo."})"},
      {"the service's own refusal",
       fake::Reply::json(422,
                         R"({"message":"CPF já cadastrado.","error":"duplicate","issues":{"z":1,"a":[]}})"),
       R"({"code":"duplicate","issues":{"a":[],"z":1},"message":"CPF já cadastrado.","status":422})"},
      {"a refusal without a body of its own", fake::Reply::text(503, ""),
       R"({"code":"server_error","message":"O servidor não conseguiu concluir a solicitação.","status":503})"},
      {"no reply at all", dropped,
       R"({"code":"network_error","message":"Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente."})"},
  };
  sign_in();
  for (const auto& c : cases) {
    // The handler owns a copy of the reply, since it answers every command of the case.
    server_->fallback([reply = c.reply](const fake::Request&) { return reply; });
    for (const auto& shape : every_command()) {
      SCOPED_TRACE(c.label + ": " + shape.command);
      const Answer answer = call(shape.command, shape.args);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.json, c.answer);
    }
  }
  // None of these failures ends the session, which is why the single sign-in before the loops is
  // enough.
  EXPECT_TRUE(api().has_session());
}

}  // namespace
}  // namespace quillora::testing
