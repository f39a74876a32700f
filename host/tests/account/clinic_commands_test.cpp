// Clinics: the identifier's forms, the clinic body and the inputs the bridge refuses.
#include <gtest/gtest.h>

#include "account/account_fixture.hpp"

namespace quillora::testing {
namespace {

// Checks how clinic commands turn the page's arguments into a path and a body, and which arguments
// are turned away before a request exists. Accepted calls run through a signed-in fixture to the
// fake server, where the target and exact body are read back. Refused ones must give the bridge's
// error text and send nothing. The two update commands are held to the same input rules, and
// activate and archive to the same id parsing as the update by id.
constexpr const char* kAllNull =
    R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
    R"("report_retention_years":null,"website":null,"whatsapp":null})";

class AccountClinics : public AccountTest {
 protected:
  // The session is opened here because without one the commands answer unauthorized and send
  // nothing, so no path or body could be compared.
  void SetUp() override {
    AccountTest::SetUp();
    sign_in();
  }
};

// Every form of the identifier reaches the service hyphenated in lower case.
TEST_F(AccountClinics, IdentifierFormsAndThePathsTheyGive) {
  const std::string canonical = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  // In order: canonical, upper case, braces with mixed case, no hyphens, and the urn:uuid: prefix.
  // All five must end in the same path, so the text the page sent is parsed and written anew, not
  // pasted into the target.
  const std::vector<std::string> forms = {
      canonical, "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "{6BA7B810-9dad-11d1-80b4-00c04fd430c8}",
      "6ba7b8109dad11d180b400c04fd430c8", "urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8"};
  struct Command {
    std::string name, method, suffix;
  };
  const std::vector<Command> commands = {{"activate_clinic", "POST", "/activate"},
                                         {"archive_clinic", "DELETE", ""},
                                         {"update_clinic_by_id", "PUT", ""}};
  for (const auto& command : commands) {
    for (const auto& form : forms) {
      SCOPED_TRACE(command.name + " " + form);
      server_->clear_requests();
      // One argument object serves all three commands. Activate and archive take no input, so
      // their success also shows that a surplus key is ignored.
      const Answer answer = call(command.name, R"({"input":{},"id":")" + form + R"("})");
      EXPECT_TRUE(answer.ok) << answer.json;
      const fake::Request request = sent();
      EXPECT_EQ(request.method, command.method);
      EXPECT_EQ(request.target, "/me/clinics/" + canonical + command.suffix);
    }
  }
}

TEST_F(AccountClinics, ClinicInputsAndTheBodiesTheyBecome) {
  struct Case {
    std::string input, body;
  };
  // Values pass through unjudged apart from their type: -1 is accepted as a retention, spaces
  // around a name are kept, and "" stays "" while an absent or null field becomes null. 2147483647
  // is the largest retention that fits the 32-bit field. In the array form position decides the
  // field: "W" is fourth and lands in whatsapp, "S" is sixth and lands in website.
  const std::vector<Case> cases = {
      {"{}", kAllNull},
      {R"({"reportRetentionYears":25})",
       R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
       R"("report_retention_years":25,"website":null,"whatsapp":null})"},
      {R"({"reportRetentionYears":-1})",
       R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
       R"("report_retention_years":-1,"website":null,"whatsapp":null})"},
      {R"({"reportRetentionYears":2147483647,"name":null})",
       R"({"address":null,"cnpj":null,"email":null,"label":null,"name":null,"phone":null,)"
       R"("report_retention_years":2147483647,"website":null,"whatsapp":null})"},
      // The snake-case key and unknown ones are ignored.
      {R"({"report_retention_years":30,"id":"x","is_active":true})", kAllNull},
      {R"({"name":" Clínica Sol ","phone":"","email":"a@b.c"})",
       R"({"address":null,"cnpj":null,"email":"a@b.c","label":null,"name":" Clínica Sol ","phone":"",)"
       R"("report_retention_years":null,"website":null,"whatsapp":null})"},
      // Array form: name first, retention eighth, label last.
      {R"(["N","A","P","W","E","S","C",40,"L"])",
       R"({"address":"A","cnpj":"C","email":"E","label":"L","name":"N","phone":"P",)"
       R"("report_retention_years":40,"website":"S","whatsapp":"W"})"},
  };
  // Both updates must build the same body. The id is part of the path for the first; update_clinic
  // has no use for it and ignores it.
  for (const std::string command : {"update_clinic_by_id", "update_clinic"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command + " " + c.input);
      server_->clear_requests();
      const Answer answer =
          call(command, R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","input":)" + c.input + "}");
      EXPECT_TRUE(answer.ok) << answer.json;
      EXPECT_EQ(sent().body, c.body);
    }
  }
}

TEST_F(AccountClinics, ClinicArgumentsTheBridgeRefuses) {
  const std::string id = R"("id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8")";
  struct Case {
    std::string args, key, reason;
  };
  // A retention must be written as an integer: 25.0 is refused although it is whole, and 2.5e1 is
  // reported by its value as 25.0. The bounds are those of i32, so 2147483648 and -2147483649 each
  // miss by one. The array form needs exactly nine entries, and eight and ten give different
  // messages. A missing key and an explicit null also differ, the first naming the command and the
  // second the type found.
  const std::vector<Case> cases = {
      {"{" + id + R"(,"input":{"reportRetentionYears":25.0}})", "input",
       "invalid type: floating point `25.0`, expected i32"},
      {"{" + id + R"(,"input":{"reportRetentionYears":2.5e1}})", "input",
       "invalid type: floating point `25.0`, expected i32"},
      {"{" + id + R"(,"input":{"reportRetentionYears":2147483648}})", "input",
       "invalid value: integer `2147483648`, expected i32"},
      {"{" + id + R"(,"input":{"reportRetentionYears":-2147483649}})", "input",
       "invalid value: integer `-2147483649`, expected i32"},
      {"{" + id + R"(,"input":{"reportRetentionYears":"25"}})", "input",
       "invalid type: string \"25\", expected i32"},
      {"{" + id + R"(,"input":{"cnpj":12}})", "input", "invalid type: integer `12`, expected a string"},
      {"{" + id + R"(,"input":["N","A","P","W","E","S","C",40]})", "input",
       "invalid length 8, expected struct ClinicInput with 9 elements"},
      {"{" + id + R"(,"input":["N","A","P","W","E","S","C",40,"L","X"]})", "input",
       "invalid length 10, expected fewer elements in array"},
      {"{" + id + R"(,"input":true})", "input", "invalid type: boolean `true`, expected struct ClinicInput"},
      {"{" + id + "}", "input", "command update_clinic_by_id missing required key input"},
      // The id is read first: it is the one reported when both are bad.
      {R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c","input":7})", "id",
       "invalid value: string \"6ba7b810-9dad-11d1-80b4-00c04fd430c\", expected a UUID string"},
      {R"({"input":7})", "id", "command update_clinic_by_id missing required key id"},
      {R"({"id":null,"input":{}})", "id", "invalid type: null, expected a UUID string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Answer answer = call("update_clinic_by_id", c.args);
    EXPECT_FALSE(answer.ok);
    // The whole text is compared, so the argument name, the command and the reason are all part of
    // what the page may rely on.
    EXPECT_EQ(answer.json,
              bridge_text("invalid args `" + c.key + "` for command `update_clinic_by_id`: " + c.reason));
  }
  // These two take the id alone and must refuse it with the same reason as the update, under their
  // own command name.
  for (const std::string command : {"activate_clinic", "archive_clinic"}) {
    const Answer answer = call(command, R"({"id":"not-a-uuid"})");
    EXPECT_EQ(answer.json, bridge_text("invalid args `id` for command `" + command +
                                       "`: invalid value: string \"not-a-uuid\", expected a UUID string"));
  }
  // Checked once after both loops: no refused argument may have reached the service, even where
  // the id beside it was valid.
  EXPECT_TRUE(nothing_sent());
}

}  // namespace
}  // namespace quillora::testing
