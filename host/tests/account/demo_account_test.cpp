// The demo service's in-memory account walked through the account commands, as the screens
// of the program do when it runs against the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/account_fixture.hpp"
#include "api/session.hpp"
#include "demo_service.hpp"
#include "images/image_fixtures.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

class OnePickDialog final : public FileDialogs {
 public:
  explicit OnePickDialog(std::string path) : path_(std::move(path)) {}
  std::optional<std::vector<std::string>> pick_files(const OpenDialogOptions&) override {
    // The options are ignored and one path is returned, as if the user had chosen exactly one
    // file. Nothing is opened here, so the file must exist by the time the command reads it.
    return std::vector<std::string>{path_};
  }
  std::optional<std::string> pick_save_path(const SaveDialogOptions&) override { return std::nullopt; }

 private:
  std::string path_;
};

// Fixture that puts the demo handlers on the test server. SetUp leaves signing in to each test,
// because the CRM decides which account the test works on.
class AccountDemo : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    fake::demo::install_demo_service(*server_);
  }
  // Signs in by CRM; the seeded doctor is 123456-SP, any other CRM is a new account.
  void sign_in_as(const std::string& crm) {
    // The login is sent straight through the API, not as a command. The CRM is spliced into the
    // JSON unescaped, so it must hold no quotes or backslashes. A failed ASSERT here leaves only
    // this helper, and the calling test runs on.
    auto reply =
        api().send_plain(http::Method::Post, "auth/login-crm",
                         R"({"crm":")" + crm + R"(","crm_uf":"SP","access_code":"ABCD1234"})", std::nullopt);
    ASSERT_TRUE(reply.ok());
    auto session = decode_session(*reply);
    ASSERT_TRUE(session.ok()) << session.error().message;
    ASSERT_TRUE(api().install_session(*session).ok());
  }
  // ASSERT cannot be used in a function that returns a value, so a failure is recorded with the
  // command and its answer, and null JSON is returned in place of a result.
  json value_of(const std::string& command, const std::string& args = "{}") {
    const Answer answer = call(command, args);
    EXPECT_TRUE(answer.ok) << command << ": " << answer.json;
    return answer.ok ? json::parse(answer.json) : json();
  }
  // The answer is parsed whether or not the command failed, so callers can index "status" or
  // "code" directly. This suits errors that are JSON objects, as the service's are.
  json error_of(const std::string& command, const std::string& args = "{}") {
    const Answer answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    return json::parse(answer.json);
  }
};

TEST_F(AccountDemo, ANewDoctorFinishesOnboardingWithProfileAndSignature) {
  sign_in_as("777");
  json me = value_of("get_me");
  EXPECT_EQ(me["needs_onboarding"], true);
  EXPECT_EQ(me["signature_configured"], false);
  for (const char* key : {"user", "clinic", "clinics", "account", "equipment", "reference_preferences"}) {
    EXPECT_TRUE(me.contains(key)) << key;
  }
  // No stored signature is an answer of JSON null, not an error. A failed call would also compare
  // equal to null, but value_of has already recorded that failure.
  EXPECT_EQ(value_of("get_doctor_signature"), nullptr);

  me = value_of("update_profile",
                R"({"input":{"fullName":"Dr. Paulo Lima","crm":"777","crmUf":"SP","rqe":null,)"
                R"("specialty":"Ultrassonografia"}})");
  EXPECT_EQ(me["user"]["full_name"], "Dr. Paulo Lima");
  EXPECT_EQ(me["user"]["specialty"], "Ultrassonografia");
  // The profile alone does not end onboarding; the flag turns false only after the signature is
  // saved below.
  EXPECT_EQ(me["needs_onboarding"], true);

  const std::string drawing = R"({"strokes":[[{"x":10,"y":20},{"x":300,"y":120}]]})";
  // Complete names do not make up for an empty stroke list: the save is refused with 422.
  EXPECT_EQ(
      error_of("save_doctor_signature", R"({"input":{"full_name":"Dr. Paulo Lima","crm":"777","crm_uf":"SP",)"
                                        R"("drawing":{"strokes":[]}}})")["status"],
      422);
  me = value_of(
      "save_doctor_signature",
      R"({"input":{"full_name":"Dr. Paulo Lima","crm":"777","crm_uf":"SP","drawing":)" + drawing + "}}");
  EXPECT_EQ(me["needs_onboarding"], false);
  EXPECT_EQ(me["signature_configured"], true);
  // Both sides are parsed JSON, so the comparison covers the points and their order, but not
  // spacing or key order.
  EXPECT_EQ(value_of("get_doctor_signature"), json::parse(drawing));

  EXPECT_EQ(value_of("update_reference_preferences",
                     R"({"input":{"preferences":{"fetal_weight":"hadlock","afi":"x"}}})"),
            json::parse(R"({"preferences":{"afi":"x","fetal_weight":"hadlock"}})"));
  // Read back through another command, which shows the preference was stored and not merely
  // echoed.
  EXPECT_EQ(value_of("get_me")["reference_preferences"]["fetal_weight"], "hadlock");
  EXPECT_TRUE(value_of("get_ledger").is_array());
}

TEST_F(AccountDemo, ClinicsAreAddedActivatedEditedAndArchivedAndTheActiveOneGetsALogo) {
  sign_in_as("123456");
  const json me = value_of("get_me");
  const std::string first = me["clinic"]["id"];
  EXPECT_EQ(me["clinics"].size(), 1u);

  const std::string added = value_of("create_clinic")["id"];
  json clinics = value_of("activate_clinic", R"({"id":")" + added + R"("})");
  ASSERT_EQ(clinics.size(), 2u);
  // Exactly one clinic may be active: the flag must be true for the added id and false for the
  // first one.
  for (const auto& clinic : clinics) EXPECT_EQ(clinic["is_active"], clinic["id"] == added);

  const json edited = value_of(
      "update_clinic_by_id", R"({"id":")" + added +
                                 R"(","input":{"label":"Filial","name":"Clínica Sul",)"
                                 R"("address":"Rua A, 1","phone":"(51) 3000-0000","whatsapp":"","email":"",)"
                                 R"("website":"","cnpj":"","reportRetentionYears":25}})");
  EXPECT_EQ(edited["name"], "Clínica Sul");
  EXPECT_EQ(edited["report_retention_years"], 25);
  // The retention period has a lower bound: 25 years was accepted just above, 5 is refused with
  // 422.
  EXPECT_EQ(error_of("update_clinic_by_id",
                     R"({"id":")" + added + R"(","input":{"reportRetentionYears":5}})")["status"],
            422);

  // The logo goes to the active clinic and comes back as the same picture.
  char dir[] = "/tmp/quillora-demo-XXXXXX";
  // mkdtemp writes the real name over the X characters, so dir has to be a writable array and not
  // a pointer to a literal.
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/logo.png";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the dialog hands out its path.
  std::ofstream(path, std::ios::binary)
      << encode_test_png(solid_image(20, 20, PixelLayout::rgba8, {1, 2, 3, 4}));
  state_->dialogs = std::make_shared<OnePickDialog>(path);
  const json view = value_of("pick_clinic_logo");
  // The file is gone before the upload, so the upload has to work from what the pick kept under
  // the view's id.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(
      value_of("upload_clinic_logo", R"({"id":")" + view["id"].get<std::string>() + R"("})")["has_logo"],
      true);
  EXPECT_EQ(value_of("get_clinic_logo", R"({"clinicId":")" + added + R"("})"), view["previewDataUrl"]);
  // The first clinic was inactive during the upload, so it still has no logo and answers 404.
  EXPECT_EQ(error_of("get_clinic_logo", R"({"clinicId":")" + first + R"("})")["status"], 404);
  EXPECT_EQ(value_of("delete_clinic_logo")["has_logo"], false);
  EXPECT_EQ(error_of("get_clinic_logo", R"({"clinicId":")" + added + R"("})")["status"], 404);

  // Archiving the active clinic makes the remaining one active again, so an account is not left
  // without an active clinic. For the same reason the last one is refused below.
  clinics = value_of("archive_clinic", R"({"id":")" + added + R"("})");
  ASSERT_EQ(clinics.size(), 1u);
  EXPECT_EQ(clinics[0]["id"], first);
  EXPECT_EQ(clinics[0]["is_active"], true);
  EXPECT_EQ(error_of("archive_clinic", R"({"id":")" + first + R"("})")["code"], "last_clinic");
}

TEST_F(AccountDemo, PatientsAreFoundCreatedChangedRemovedAndResolvedForAReview) {
  sign_in_as("123456");
  // A query of blanks is trimmed to nothing and matches every patient, here the two seeded ones.
  const json seeded = value_of("search_patients", R"({"query":"  "})")["patients"];
  ASSERT_EQ(seeded.size(), 2u);

  const json ana =
      value_of("create_patient",
               R"({"input":{"fullName":"Ana Lúcia & Filhos","cpf":null,"birthdateIso":"1990-05-17"}})");
  const std::string id = ana["id"];
  // The "&" must be escaped on the way, or it would end the q parameter and cut the search text
  // short.
  const json found = value_of("search_patients", R"({"query":" Lúcia & "})")["patients"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["id"], id);
  EXPECT_EQ(error_of("create_patient", R"({"input":{"fullName":"X","birthdateIso":"17/05/1990"}})")["status"],
            422);

  EXPECT_EQ(value_of("update_patient", R"({"id":")" + id +
                                           R"(","input":{"fullName":"Ana Lúcia","cpf":"39053344705",)"
                                           R"("birthdateIso":"1990-05-17"}})")["cpf"],
            "39053344705");

  // The nil patient of a new report resolves by CPF, then by name and birth date.
  const std::string review =
      R"({"input":{"patientId":"00000000-0000-0000-0000-000000000000","fullName":"Ana Lúcia",)"
      R"("birthdateIso":"1990-05-17","reportKind":"abdome","extractionProof":"p1","cpf":)";
  json resolved = value_of("resolve_review_patient", review + R"("39053344705"}})");
  EXPECT_EQ(resolved["patient"]["id"], id);
  EXPECT_EQ(resolved["extraction_proof"], "p1");
  EXPECT_EQ(value_of("resolve_review_patient", review + "null}}")["patient"]["id"], id);
  // A second patient with the same name and birth date makes the match without a CPF ambiguous, so
  // the service reports an error and does not pick one.
  value_of("create_patient", R"({"input":{"fullName":"Ana Lúcia","birthdateIso":"1990-05-17"}})");
  EXPECT_EQ(error_of("resolve_review_patient", review + "null}}")["code"], "patient_identity_ambiguous");

  value_of("delete_patient", R"({"id":")" + id + R"("})");
  EXPECT_EQ(error_of("delete_patient", R"({"id":")" + id + R"("})")["status"], 404);
}

// The patients screen sends the CPF as masked, the review as its digits: both are one CPF.
TEST_F(AccountDemo, ACpfMaskedOnThePatientsScreenIsTheCpfTheReviewSendsBare) {
  // This account is new, so Luíza is its only patient and each search below must find exactly her.
  sign_in_as("777777");
  const json luiza =
      value_of("create_patient",
               R"({"input":{"fullName":"Luíza Prado","cpf":"111.444.777-35","birthdateIso":"1991-08-24"}})");
  EXPECT_EQ(luiza["cpf"], "11144477735");
  // The last query is a fragment: without its dot it is 444777, which occurs inside 11144477735.
  for (const std::string query : {"111.444.777-35", "11144477735", "444.777"}) {
    const json found = value_of("search_patients", R"({"query":")" + query + R"("})")["patients"];
    ASSERT_EQ(found.size(), 1u) << query;
    EXPECT_EQ(found[0]["id"], luiza["id"]) << query;
  }
  // Name and birth date differ, yet the bare digits equal the stored CPF, and that alone makes a
  // duplicate.
  EXPECT_EQ(
      error_of("create_patient",
               R"({"input":{"fullName":"Outra","cpf":"11144477735","birthdateIso":"1980-01-01"}})")["code"],
      "patient_duplicate");
  const json resolved =
      value_of("resolve_review_patient",
               R"({"input":{"patientId":"00000000-0000-0000-0000-000000000000","fullName":"Luíza Prado",)"
               R"("birthdateIso":"1991-08-24","reportKind":"tireoide","cpf":"11144477735"}})");
  EXPECT_EQ(resolved["patient"]["id"], luiza["id"]);
}

TEST_F(AccountDemo, EquipmentIsAddedAndArchivedAndListedInTheAccountRecord) {
  sign_in_as("123456");
  const json created = value_of(
      "create_equipment", R"({"input":{"manufacturer":"GE","model":"Voluson E8","serialNumber":"A1"}})");
  EXPECT_EQ(created["display_name"], "GE Voluson E8 · A1");
  const std::string id = created["id"];
  // The input may also be an array in field order; the serial number is third and the archived
  // flag last.
  EXPECT_EQ(value_of("update_equipment",
                     R"({"id":")" + id + R"(","input":["GE","Voluson E8","A1",null,null,true]})")["archived"],
            true);
  bool listed = false;
  const json me = value_of("get_me");
  for (const auto& item : me["equipment"]) {
    // The flag stays false if the item is absent as well as if it is not archived, so one check
    // covers both.
    if (item["id"] == id) listed = item["archived"] == true;
  }
  EXPECT_TRUE(listed);
  // A random but well-formed id passes the bridge's UUID check, so the 404 comes from the service.
  EXPECT_EQ(error_of("update_equipment", R"({"id":")" + Uuid::random_v4().to_string() +
                                             R"(","input":{"manufacturer":"GE","model":"X"}})")["status"],
            404);
}

}  // namespace
}  // namespace quillora::testing
