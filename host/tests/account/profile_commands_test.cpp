// Profile, signature, reference preferences and ledger: what each input becomes on the wire,
// and which inputs the bridge refuses before anything is sent.
#include <gtest/gtest.h>

#include "account/account_fixture.hpp"

namespace quillora::testing {
namespace {

// Runs each command with given arguments and compares either the body that reached the server or
// the refusal the page would see. A single helper returns whichever of the two applies, so one
// table can mix accepted and refused inputs. The remaining tests go the other way: they register a
// reply on the server and check the text that the command answers with.
class AccountProfile : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    sign_in();
  }
  // The body the command sent for these arguments, or the refusal's text when it sent nothing.
  std::string body_for(const std::string& command, const std::string& args) {
    // The log is emptied first, so the body returned, or the absence of any request, belongs to
    // this call alone.
    server_->clear_requests();
    const Answer answer = call(command, args);
    if (!answer.ok) {
      // A refusal must happen before anything is sent, and every refused case is held to that
      // here.
      EXPECT_TRUE(nothing_sent()) << args;
      return answer.json;
    }
    return sent().body;
  }
};

TEST_F(AccountProfile, ProfileInputsAndTheBodiesTheyBecome) {
  struct Case {
    std::string input, body;
  };
  // All five keys go out each time, with null for those not given. An empty text is kept apart
  // from null: "crmUf":"" is sent as "". The array form follows the order name, CRM, state, RQE,
  // specialty.
  const std::vector<Case> cases = {
      {R"({"fullName":"Dra. Ana"})",
       R"({"crm":null,"crm_uf":null,"full_name":"Dra. Ana","rqe":null,"specialty":null})"},
      // Snake case and unknown keys are ignored, not sent.
      {R"({"full_name":"Ana","crm_uf":"SP","role":"admin","id":"x"})",
       R"({"crm":null,"crm_uf":null,"full_name":null,"rqe":null,"specialty":null})"},
      {R"({"crm":null,"crmUf":""})",
       R"({"crm":null,"crm_uf":"","full_name":null,"rqe":null,"specialty":null})"},
      // Texts go out exactly as they came.
      {R"({"fullName":"  Ana Souza ","crm":"abc","crmUf":"sp","rqe":"1","specialty":"Radiologia"})",
       R"({"crm":"abc","crm_uf":"sp","full_name":"  Ana Souza ","rqe":"1","specialty":"Radiologia"})"},
      {R"(["Ana","123","SP",null,"US"])",
       R"({"crm":"123","crm_uf":"SP","full_name":"Ana","rqe":null,"specialty":"US"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(body_for("update_profile", R"({"input":)" + c.input + "}"), c.body);
  }
}

TEST_F(AccountProfile, ProfileInputsTheBridgeRefuses) {
  const std::string prefix = "invalid args `input` for command `update_profile`: ";
  struct Case {
    std::string args, reason;
  };
  // A repeated key is an error, so neither "A" nor "B" is silently chosen. An array must have
  // exactly five elements: four gives the message with the expected length, six the one about
  // fewer elements.
  const std::vector<Case> cases = {
      {"{}", "command update_profile missing required key input"},
      {R"({"input":null})", "invalid type: null, expected struct ProfileInput"},
      {R"({"input":"Ana"})", "invalid type: string \"Ana\", expected struct ProfileInput"},
      {R"({"input":{"crm":123456}})", "invalid type: integer `123456`, expected a string"},
      {R"({"input":{"rqe":true}})", "invalid type: boolean `true`, expected a string"},
      {R"({"input":{"fullName":"A","fullName":"B"}})", "duplicate field `fullName`"},
      {R"({"input":["Ana","1","SP",null]})",
       "invalid length 4, expected struct ProfileInput with 5 elements"},
      {R"({"input":["Ana","1","SP",null,"US","x"]})", "invalid length 6, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(body_for("update_profile", c.args), bridge_text(prefix + c.reason));
  }
}

TEST_F(AccountProfile, TheSignatureGoesOutAsAnyJsonValueWithItsKeysSorted) {
  struct Case {
    std::string input, body;
  };
  // The input has no fixed shape, so null and a plain array are passed on as well. Keys are sorted
  // at every depth, while the points of a stroke keep their order, which is the order in which
  // they were drawn.
  const std::vector<Case> cases = {
      {"null", "null"},
      {R"({"full_name":"Ana","crm":"1","crm_uf":"SP","drawing":{"strokes":[[{"y":2.5,"x":1},{"y":0,"x":600}]]}})",
       R"({"crm":"1","crm_uf":"SP","drawing":{"strokes":[[{"x":1,"y":2.5},{"x":600,"y":0}]]},"full_name":"Ana"})"},
      {R"([1,"two",false])", R"([1,"two",false])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(body_for("save_doctor_signature", R"({"input":)" + c.input + "}"), c.body);
  }
  // An explicit null was accepted above, but a missing "input" key is still refused.
  EXPECT_EQ(body_for("save_doctor_signature", "{}"),
            bridge_text("invalid args `input` for command `save_doctor_signature`: command "
                        "save_doctor_signature missing required key input"));
}

TEST_F(AccountProfile, AStoredDrawingOrNoneIsAnsweredAsTheServiceSentIt) {
  server_->on("GET", "/me/signature", [](const fake::Request&) { return fake::Reply::json(200, "null"); });
  EXPECT_EQ(call("get_doctor_signature").json, "null");
  // Registering the same route again replaces the earlier handler, so the next call gets the
  // drawing and no longer null.
  server_->on("GET", "/me/signature", [](const fake::Request&) {
    return fake::Reply::json(200, R"({"strokes":[[{"y":1,"x":2}]]})");
  });
  // The service sent y before x. The values are the same, but the page receives the keys sorted.
  EXPECT_EQ(call("get_doctor_signature").json, R"({"strokes":[[{"x":2,"y":1}]]})");
  server_->on("GET", "/me/ledger",
              [](const fake::Request&) { return fake::Reply::json(200, R"([{"b":1,"a":2}])"); });
  EXPECT_EQ(call("get_ledger").json, R"([{"a":2,"b":1}])");
}

TEST_F(AccountProfile, ReferencePreferencesInputsAndTheirBodies) {
  const std::string prefix = "invalid args `input` for command `update_reference_preferences`: ";
  struct Case {
    std::string input, result;  // the body sent, or the refusal's reason
    // Tells how to read result: true for a request body, false for a reason that still needs the
    // prefix and bridge_text.
    bool sent;
  };
  // Any key is allowed, but its value must be a text; null, numbers and booleans are refused. In
  // the sorting case the first bytes are 0x42 for "B", 0x5F for "_", 0x61 for "a" and 0x62 for
  // "b", which gives the order expected here. Keys beside "preferences" are dropped.
  const std::vector<Case> cases = {
      {R"({"preferences":{}})", R"({"preferences":{}})", true},
      // Keys by their bytes: upper case before "_", "_" before lower case.
      {R"({"preferences":{"b":"2","_x":"u","B":"1","a":"é"}})",
       R"({"preferences":{"B":"1","_x":"u","a":"é","b":"2"}})", true},
      {R"({"preferences":{"k":"v"},"other":1})", R"({"preferences":{"k":"v"}})", true},
      {R"([{"k":"v"}])", R"({"preferences":{"k":"v"}})", true},
      {R"({"preferences":{"k":null}})", "invalid type: null, expected a string", false},
      {R"({"preferences":{"k":1}})", "invalid type: integer `1`, expected a string", false},
      {R"({"preferences":{"k":true}})", "invalid type: boolean `true`, expected a string", false},
      {R"({})", "missing field `preferences`", false},
      {R"({"preferences":null})", "invalid type: null, expected a map", false},
      {R"({"preferences":["k"]})", "invalid type: sequence, expected a map", false},
      {R"([])", "invalid length 0, expected struct ReferencePreferencesInput with 1 element", false},
      {R"([{},{}])", "invalid length 2, expected fewer elements in array", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string got = body_for("update_reference_preferences", R"({"input":)" + c.input + "}");
    // body_for returns the refusal's text when nothing was sent, so one comparison serves both
    // kinds of case.
    EXPECT_EQ(got, c.sent ? c.result : bridge_text(prefix + c.result));
  }
}

TEST_F(AccountProfile, TheAccountRecordReachesThePageWithTheSameValuesInSortedOrder) {
  // The reply is deliberately out of order at both levels: "user" comes first and "id" precedes
  // "full_name". It also holds a negative number, a fraction and a boolean, which must come
  // through unchanged.
  server_->on("GET", "/me", [](const fake::Request&) {
    return fake::Reply::json(200,
                             R"({"user":{"id":"u","full_name":"Ana"},"clinic":{"name":"C","has_logo":false},)"
                             R"("account":{"balance_cents":-5,"ratio":0.5}})");
  });
  const Answer answer = call("get_me");
  ASSERT_TRUE(answer.ok);
  // Compared as text and not as parsed JSON, since parsing would hide the key order that is being
  // tested.
  EXPECT_EQ(answer.json,
            R"({"account":{"balance_cents":-5,"ratio":0.5},"clinic":{"has_logo":false,"name":"C"},)"
            R"("user":{"full_name":"Ana","id":"u"}})");
}

}  // namespace
}  // namespace quillora::testing
