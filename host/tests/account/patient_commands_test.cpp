// Patients: the search text on the wire, the patient body, and the inputs the bridge refuses.
#include <gtest/gtest.h>

#include "account/account_fixture.hpp"
#include "account/patient_search.hpp"

namespace quillora::testing {
namespace {

// Follows patient data from command arguments to the HTTP request, and the service's replies back
// to the page. The search text is checked twice, first as a plain function and then through the
// whole bridge. Patient and review inputs are run from tables: accepted ones must produce an exact
// body, refused ones an exact message and no request. Tests that need a particular reply register
// their own handler on the server before calling.
class AccountPatients : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    sign_in();
  }
};

// The path builder is called directly, so this test needs neither the fixture nor a session.
TEST(AccountSearchEncoding, TrimmedUnicodeBlanksAndFormEncodedBytes) {
  struct Case {
    std::string query, q;
  };
  // Blanks are trimmed at the ends only; inside, each space becomes its own "+". Letters, digits
  // and *-._ stay, and other characters are escaped byte by byte in UTF-8 with upper-case hex: "é"
  // is the bytes C3 A9, hence %C3%A9. A literal "+" becomes %2B so that it is not read as a space,
  // and "~" is escaped too.
  const std::vector<Case> cases = {
      {"", ""},
      {" \t\n\r\v\f ", ""},
      {"  Ana Maria  ", "Ana+Maria"},
      {"Ana  Maria", "Ana++Maria"},
      // NBSP, U+3000, U+2028, U+0085 are white space and go at the ends; U+200B is not.
      {"\u00A0\u3000Ana\u2028\u0085", "Ana"},
      {"\u200BAna\u200B", "%E2%80%8BAna%E2%80%8B"},
      {"Ana\u00A0Maria", "Ana%C2%A0Maria"},
      {"José", "Jos%C3%A9"},
      {"a&b=c+d%e~f/g", "a%26b%3Dc%2Bd%25e%7Ef%2Fg"},
      {"?#[]@!$'(),;:\"<>\\^`{|}", "%3F%23%5B%5D%40%21%24%27%28%29%2C%3B%3A%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"AZaz09*-._", "AZaz09*-._"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(account::patient_search_path(c.query), "me/patients?q=" + c.q);
  }
}

// The encoded text survives the way to the service unchanged.
TEST_F(AccountPatients, TheSearchReachesTheServiceAsEncoded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(" \u00a0 José da Silva\u3000")", "/me/patients?q=Jos%C3%A9+da+Silva"},
      {R"("a&b=c+d%e~f/g?#")", "/me/patients?q=a%26b%3Dc%2Bd%25e%7Ef%2Fg%3F%23"},
      {R"("\t")", "/me/patients?q="},
  };
  for (const auto& [query, target] : cases) {
    SCOPED_TRACE(query);
    server_->clear_requests();
    EXPECT_TRUE(call("search_patients", R"({"query":)" + query + "}").ok);
    EXPECT_EQ(sent().target, target);
  }
  // The accepted searches above left a request in the log, which would make the check below fail.
  server_->clear_requests();
  // A missing, null or numeric query is refused, unlike a blank one, which is sent as an empty
  // search.
  for (const std::string args : {"{}", R"({"query":null})", R"({"query":3})"}) {
    EXPECT_FALSE(call("search_patients", args).ok) << args;
  }
  EXPECT_TRUE(nothing_sent());
}

TEST_F(AccountPatients, TwoSearchesInFlightAreEachAnsweredWithTheirOwnReply) {
  // The reply echoes the request's query, so each answer shows which request it belongs to.
  server_->on("GET", "/me/patients", [](const fake::Request& r) {
    return fake::Reply::json(200, R"({"patients":[],"q":")" + r.query + R"("})");
  });
  // std::launch::async starts each call on its own thread. With the default policy a call could be
  // deferred until get(), and the two might never overlap.
  auto first = std::async(std::launch::async, [&] { return call("search_patients", R"({"query":"ana"})"); });
  auto second = std::async(std::launch::async, [&] { return call("search_patients", R"({"query":"bia"})"); });
  EXPECT_EQ(first.get().json, R"({"patients":[],"q":"q=ana"})");
  EXPECT_EQ(second.get().json, R"({"patients":[],"q":"q=bia"})");
}

TEST_F(AccountPatients, PatientInputsAndTheBodiesTheyBecome) {
  struct Case {
    std::string input, body;
  };
  // A missing CPF and a null one both become null, while an empty text stays empty. In the array
  // form the order is name, CPF, birth date.
  const std::vector<Case> cases = {
      {R"({"fullName":"Ana","birthdateIso":"1990-05-17"})",
       R"({"birthdate_iso":"1990-05-17","cpf":null,"full_name":"Ana"})"},
      {R"({"fullName":"Ana","cpf":null,"birthdateIso":"1990-05-17"})",
       R"({"birthdate_iso":"1990-05-17","cpf":null,"full_name":"Ana"})"},
      {R"({"fullName":"Ana","cpf":"","birthdateIso":"1990-05-17"})",
       R"({"birthdate_iso":"1990-05-17","cpf":"","full_name":"Ana"})"},
      // Nothing is trimmed or checked; extra keys are not sent.
      {R"({"fullName":" Ana ","cpf":"11111111112","birthdateIso":"17/05/1990","id":"x"})",
       R"({"birthdate_iso":"17/05/1990","cpf":"11111111112","full_name":" Ana "})"},
      {R"({"fullName":"","birthdateIso":""})", R"({"birthdate_iso":"","cpf":null,"full_name":""})"},
      {R"(["Ana",null,"1990-05-17"])", R"({"birthdate_iso":"1990-05-17","cpf":null,"full_name":"Ana"})"},
  };
  const std::string id = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    server_->clear_requests();
    EXPECT_TRUE(call("create_patient", R"({"input":)" + c.input + "}").ok);
    // The id is given as an upper-case URN and must appear in the path in lower case with the
    // prefix removed.
    EXPECT_TRUE(call("update_patient",
                     R"({"id":"urn:uuid:6BA7B810-9DAD-11D1-80B4-00C04FD430C8","input":)" + c.input + "}")
                    .ok);
    const auto requests = server_->requests();
    // Stops the test before requests[1] is read if one of the calls sent nothing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(requests[1].body, c.body);
    EXPECT_EQ(requests[1].target, "/me/patients/" + id);
  }
}

TEST_F(AccountPatients, PatientArgumentsTheBridgeRefuses) {
  struct Case {
    std::string command, args, key, reason;
  };
  // A bare "id" member without braces, to be placed inside the argument object of a case.
  const std::string id = R"("id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8")";
  // The id is checked before the input: in the first update the id ends in "g", which is no hex
  // digit, and the input 1 is wrong as well, yet only the id is reported. A snake case "full_name"
  // is not recognised, so the message says that `fullName` is missing.
  const std::vector<Case> cases = {
      {"create_patient", R"({"input":{"full_name":"Ana","birthdateIso":"x"}})", "input",
       "missing field `fullName`"},
      {"create_patient", R"({"input":{"fullName":"Ana"}})", "input", "missing field `birthdateIso`"},
      {"create_patient", R"({"input":{"fullName":null,"birthdateIso":"x"}})", "input",
       "invalid type: null, expected a string"},
      // A wrong value is reported before a missing key.
      {"create_patient", R"({"input":{"cpf":11}})", "input", "invalid type: integer `11`, expected a string"},
      // Of two wrong values, the one under the smaller key ("cpf" before "fullName").
      {"create_patient", R"({"input":{"fullName":1,"cpf":2}})", "input",
       "invalid type: integer `2`, expected a string"},
      {"create_patient", R"({"input":["Ana",null]})", "input",
       "invalid length 2, expected struct PatientInput with 3 elements"},
      {"create_patient", R"({"input":["Ana",null,"x","y"]})", "input",
       "invalid length 4, expected fewer elements in array"},
      {"create_patient", R"({"input":null})", "input", "invalid type: null, expected struct PatientInput"},
      {"update_patient", R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430cg","input":1})", "id",
       "invalid value: string \"6ba7b810-9dad-11d1-80b4-00c04fd430cg\", expected a UUID string"},
      {"update_patient", "{" + id + R"(,"input":[]})", "input",
       "invalid length 0, expected struct PatientInput with 3 elements"},
      {"delete_patient", R"({"id":7})", "id", "invalid type: integer `7`, expected a UUID string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Answer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json,
              bridge_text("invalid args `" + c.key + "` for command `" + c.command + "`: " + c.reason));
  }
  EXPECT_TRUE(nothing_sent());
}

TEST_F(AccountPatients, ReviewPatientInputsAndTheResolveBody) {
  const std::string canonical = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  // Builds the expected body with sorted keys. The id is quoted here; the other three are raw
  // JSON, so a text needs its own quotes and null can be passed as it is.
  auto body = [&](const std::string& id, const std::string& cpf, const std::string& extracted,
                  const std::string& proof) {
    return R"({"birthdate_iso":"1990-05-17","cpf":)" + cpf + R"(,"extracted_original":)" + extracted +
           R"(,"extraction_proof":)" + proof + R"(,"full_name":"Ana","patient_id":")" + id +
           R"(","report_kind":"obstetrico"})";
  };
  const std::string base = R"("fullName":"Ana","birthdateIso":"1990-05-17","reportKind":"obstetrico")";
  struct Case {
    std::string input, body;
  };
  // Braced, URN and unhyphenated ids all come out in the canonical lower-case form.
  // "extractedOriginal" takes any JSON value: its object keys are sorted at every depth, array
  // order is kept, and false stays false and does not become null. The unknown "clinicId" is
  // dropped. The array form ends with the extracted original and then the proof.
  const std::vector<Case> cases = {
      {"{" + base + R"(,"patientId":"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"})",
       body(canonical, "null", "null", "null")},
      {"{" + base + R"(,"patientId":"urn:uuid:)" + canonical +
           R"(","cpf":null,"extractionProof":null,"extractedOriginal":null})",
       body(canonical, "null", "null", "null")},
      {"{" + base + R"(,"patientId":"00000000000000000000000000000000","cpf":"","clinicId":"x"})",
       body("00000000-0000-0000-0000-000000000000", R"("")", "null", "null")},
      {"{" + base + R"(,"patientId":")" + canonical +
           R"(","extractedOriginal":{"z":{"b":[1,{"d":0,"c":1}]},"a":1.5},"extractionProof":"p"})",
       body(canonical, "null", R"({"a":1.5,"z":{"b":[1,{"c":1,"d":0}]}})", R"("p")")},
      {"{" + base + R"(,"patientId":")" + canonical + R"(","extractedOriginal":false})",
       body(canonical, "null", "false", "null")},
      {R"([")" + canonical + R"(","Ana","123","1990-05-17","obstetrico",["x"],"p"])",
       body(canonical, R"("123")", R"(["x"])", R"("p")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // sent() is read after each call, so earlier cases must not remain in the log.
    server_->clear_requests();
    const Answer answer = call("resolve_review_patient", R"({"input":)" + c.input + "}");
    EXPECT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(sent().body, c.body);
  }
}

TEST_F(AccountPatients, ReviewPatientInputsTheBridgeRefuses) {
  const std::string id = R"("patientId":"6ba7b810-9dad-11d1-80b4-00c04fd430c8")";
  struct Case {
    std::string input, reason;
  };
  // The two malformed ids fail for different reasons, one being a digit short and the other ending
  // in "z", but they share one message. In the array form all seven elements are required, even
  // though the last two may be null.
  const std::vector<Case> cases = {
      {"{" + id + R"(,"full_name":"Ana","birthdateIso":"","reportKind":"k"})", "missing field `fullName`"},
      {R"({"fullName":"Ana","birthdateIso":"","reportKind":"k"})", "missing field `patientId`"},
      {"{" + id + R"(,"fullName":"Ana","birthdateIso":""})", "missing field `reportKind`"},
      // Values present are judged before keys missing are named.
      {R"({"reportKind":1})", "invalid type: integer `1`, expected a string"},
      {R"({"fullName":"Ana","extractionProof":false})", "invalid type: boolean `false`, expected a string"},
      {R"({"patientId":"6ba7b810-9dad-11d1-80b4-00c04fd430c"})",
       "invalid value: string \"6ba7b810-9dad-11d1-80b4-00c04fd430c\", expected a UUID string"},
      {R"({"patientId":"6ba7b810-9dad-11d1-80b4-00c04fd430cz","fullName":"Ana"})",
       "invalid value: string \"6ba7b810-9dad-11d1-80b4-00c04fd430cz\", expected a UUID string"},
      {"{" + id + R"(,"fullName":null,"birthdateIso":"","reportKind":"k"})",
       "invalid type: null, expected a string"},
      {R"(["6ba7b810-9dad-11d1-80b4-00c04fd430c8","Ana",null,"","k",null])",
       "invalid length 6, expected struct ResolveReviewPatientInput with 7 elements"},
      {R"("text")", "invalid type: string \"text\", expected struct ResolveReviewPatientInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Answer answer = call("resolve_review_patient", R"({"input":)" + c.input + "}");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json,
              bridge_text("invalid args `input` for command `resolve_review_patient`: " + c.reason));
  }
  EXPECT_TRUE(nothing_sent());
}

TEST_F(AccountPatients, AnAmbiguousIdentityReachesTheReviewScreenAsTheServicesOwnError) {
  // The bridge has to let the nil patient id through, because the decision about identity belongs
  // to the service.
  server_->on("POST", "/me/patients/resolve-review", [](const fake::Request&) {
    return fake::Reply::json(409, R"({"error":"patient_identity_ambiguous","message":"Confira o CPF."})");
  });
  const Answer answer =
      call("resolve_review_patient",
           R"({"input":{"patientId":"00000000-0000-0000-0000-000000000000","fullName":"Ana",)"
           R"("birthdateIso":"1990-05-17","reportKind":"k"}})");
  // The service's "error" becomes "code", the message is kept, and the HTTP status 409 is added as
  // a number.
  EXPECT_EQ(answer.json, R"({"code":"patient_identity_ambiguous","message":"Confira o CPF.","status":409})");
}

}  // namespace
}  // namespace quillora::testing
