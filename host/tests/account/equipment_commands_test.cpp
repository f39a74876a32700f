// Equipment: the equipment body from each input, and the inputs the bridge refuses.
#include <gtest/gtest.h>

#include "account/account_fixture.hpp"

namespace quillora::testing {
namespace {

// Sends create_equipment and update_equipment through the bridge and compares what arrives at the
// test server, byte for byte, with the expected request. Accepted inputs must give the same body
// for both commands, while refused ones must give an exact error text and no request. Both tests
// are tables of cases run in a loop, and a session is installed first so that accepted calls can
// go out.
class AccountEquipment : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    sign_in();
  }
};

// Both parameters are raw JSON, so a serial number must bring its own quotes. The keys stand in
// sorted order because the body is compared as text.
std::string equipment_body(const std::string& archived, const std::string& serial = "null") {
  return R"({"anvisa_registration":null,"archived":)" + archived +
         R"(,"asset_tag":null,"manufacturer":"GE","model":"Logiq","serial_number":)" + serial + "}";
}

TEST_F(AccountEquipment, EquipmentInputsAndTheBodiesTheyBecome) {
  struct Case {
    std::string input, body;
  };
  // A missing "archived" becomes false and other missing fields become null, so the body has all
  // six keys each time. Empty and padded texts pass unchanged. An array may be one short: five
  // elements leave "archived" false.
  const std::vector<Case> cases = {
      {R"({"manufacturer":"GE","model":"Logiq"})", equipment_body("false")},
      {R"({"manufacturer":"GE","model":"Logiq","archived":false})", equipment_body("false")},
      {R"({"manufacturer":"GE","model":"Logiq","archived":true})", equipment_body("true")},
      // Only the camelCase key is read; an "id" inside the input chooses nothing.
      {R"({"manufacturer":"GE","model":"Logiq","serial_number":"S1","id":"x"})", equipment_body("false")},
      {R"({"manufacturer":"GE","model":"Logiq","serialNumber":"S1"})", equipment_body("false", R"("S1")")},
      {R"({"manufacturer":"","model":"","assetTag":" T ","anvisaRegistration":"8012"})",
       R"({"anvisa_registration":"8012","archived":false,"asset_tag":" T ","manufacturer":"","model":"",)"
       R"("serial_number":null})"},
      {R"(["GE","Logiq",null,null,null])", equipment_body("false")},
      {R"(["GE","Logiq","S1",null,null,true])", equipment_body("true", R"("S1")")},
  };
  const std::string id = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Clearing the log makes this case's create request 0 and its update request 1.
    server_->clear_requests();
    EXPECT_TRUE(call("create_equipment", R"({"input":)" + c.input + "}").ok);
    // The id goes in wrapped in braces, and the path below must carry it without them.
    EXPECT_TRUE(call("update_equipment", R"({"id":"{)" + id + R"(}","input":)" + c.input + "}").ok);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/me/equipment");
    EXPECT_EQ(requests[1].target, "/me/equipment/" + id);
    EXPECT_EQ(requests[0].body, c.body);
    // The id of an update travels only in the path, so its body equals that of the create.
    EXPECT_EQ(requests[1].body, c.body);
  }
}

TEST_F(AccountEquipment, EquipmentArgumentsTheBridgeRefuses) {
  struct Case {
    std::string command, args, key, reason;
  };
  // A wrong value is reported before a missing field: {"archived":"true"} also lacks a
  // manufacturer, but the message is about the boolean. The arguments themselves are judged id
  // first, so "x" is reported although the input {} is incomplete too. "archived" may be left out
  // but not be null. Arrays that are too short and too long have different messages.
  const std::vector<Case> cases = {
      {"create_equipment", R"({"input":{}})", "input", "missing field `manufacturer`"},
      {"create_equipment", R"({"input":{"manufacturer":"GE"}})", "input", "missing field `model`"},
      {"create_equipment", R"({"input":{"manufacturer":"GE","model":"L","archived":null}})", "input",
       "invalid type: null, expected a boolean"},
      {"create_equipment", R"({"input":{"archived":"true"}})", "input",
       "invalid type: string \"true\", expected a boolean"},
      {"create_equipment", R"({"input":{"archived":1}})", "input",
       "invalid type: integer `1`, expected a boolean"},
      {"create_equipment", R"({"input":{"manufacturer":null,"model":"L"}})", "input",
       "invalid type: null, expected a string"},
      {"create_equipment", R"({"input":["GE","L",null,null]})", "input",
       "invalid length 4, expected struct EquipmentInput with 6 elements"},
      {"create_equipment", R"({"input":["GE","L",null,null,null,false,1]})", "input",
       "invalid length 7, expected fewer elements in array"},
      {"create_equipment", "{}", "input", "command create_equipment missing required key input"},
      {"update_equipment", R"({"id":"x","input":{}})", "id",
       "invalid value: string \"x\", expected a UUID string"},
      {"update_equipment", R"({"input":{"manufacturer":"GE","model":"L"}})", "id",
       "command update_equipment missing required key id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Answer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json,
              bridge_text("invalid args `" + c.key + "` for command `" + c.command + "`: " + c.reason));
  }
  // One check after the loop is enough, since the log is not cleared between cases and a request
  // from any of them would still be in it.
  EXPECT_TRUE(nothing_sent());
}

}  // namespace
}  // namespace quillora::testing
