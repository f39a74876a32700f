// A report issued end to end in the real window against the demo service: the seeded
// physician signs in, starts a new report from "Novo laudo", chooses the clinic, writes the
// text on the paper, identifies the patient and issues the report, which opens in the PDF
// viewer and whose charge the service's balance shows; then the same road for an obstetric kind. Screenshots
// go to <build>/host/tests/e2e/screenshots/review/.
#include <gtest/gtest.h>

#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

// The demo's returning physician (+5511999990000, CRM 123456-SP): onboarded, with a
// signature and one clinic.
constexpr const char* kClinic = "Clínica Quillora Demonstração";
constexpr long kReportPriceCents = 1490;

class ReviewWindowTest : public WindowTest {
 protected:
  ReviewWindowTest() : WindowTest("review") {}

  // From "Novo laudo", a report of that kind for the clinic (a new report asks for it first,
  // even when there is only one), its text written on the paper.
  void write_new(const std::string& kind, const std::string& body, const std::string& chooser_shot) {
    Page& page = *page_;
    ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
    ASSERT_TRUE(page.click(button(kind))) << page.why();
    ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
    ASSERT_TRUE(page.shot(chooser_shot)) << page.why();
    ASSERT_TRUE(page.click(button(kClinic))) << page.why();
    ASSERT_TRUE(page.type({"textbox", "Laudo"}, body)) << page.why();
    ASSERT_TRUE(page.find(text(kClinic))) << page.why();
    ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  }

  // Checked and issued at once (a written report has no final review of its own): the issued
  // PDF opens in the viewer, its page drawn.
  void issue_written(const std::string& shot) {
    Page& page = *page_;
    ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
    ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
    ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
    EXPECT_TRUE(page.until("return document.querySelector('canvas') !== null;")) << page.why();
    ASSERT_TRUE(page.shot(shot)) << page.why();
  }

  // The patient step, its name field focused: her name, and her birth date typed as digits
  // and shown as the field's mask writes them.
  void identify(const std::string& name, const std::string& digits, const std::string& shown) {
    Page& page = *page_;
    ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
    EXPECT_TRUE(page.until("return document.activeElement?.id === 'patient-name-extracted';")) << page.why();
    ASSERT_TRUE(page.type(field("Nome"), name)) << page.why();
    ASSERT_TRUE(page.type(field("Nascimento"), digits)) << page.why();
    EXPECT_TRUE(page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '" +
                           shown + "';"))
        << page.why();
  }
};

TEST_F(ReviewWindowTest, ANewDocumentReportIsWrittenIdentifiedAndIssued) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  const auto before = service_balance();
  ASSERT_TRUE(before.has_value());

  ASSERT_NO_FATAL_FAILURE(
      write_new("Tireoide", "Tireoide de dimensões normais, parênquima homogêneo.", "01-clinic-chooser"));
  ASSERT_TRUE(page.shot("02-written")) << page.why();

  // Nothing identifies the patient yet: "Avançar" asks for her first.
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(identify("Joana Prado Lima", "3102198", "31/02/198"));
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  EXPECT_TRUE(page.find(text("Complete a data de nascimento."))) << page.why();
  ASSERT_TRUE(page.shot("03-patient-incomplete")) << page.why();
  ASSERT_EQ(page.eval("document.getElementById('patient-birthdate-iso-extracted').value = ''; return true;"),
            true);
  ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
  EXPECT_TRUE(
      page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '12/03/1988';"))
      << page.why();
  ASSERT_TRUE(page.shot("04-patient")) << page.why();

  ASSERT_NO_FATAL_FAILURE(issue_written("05-issued"));
  const auto after = service_balance();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before - kReportPriceCents);

  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();

  // An obstetric kind on the same road: what the service asks of a written report is what the
  // paper and the patient's identification give, and nothing stops without saying why.
  ASSERT_NO_FATAL_FAILURE(write_new(
      "Obstétrico 2º/3º trim.", "Gestação única, feto vivo, cefálico. Biometria compatível com 30 semanas.",
      "06-obstetric-clinic"));
  ASSERT_TRUE(page.shot("07-obstetric-written")) << page.why();
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(identify("Luiza Campos Ferreira", "05071992", "05/07/1992"));
  ASSERT_NO_FATAL_FAILURE(issue_written("08-obstetric-issued"));
  const auto last = service_balance();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(*last, *before - 2 * kReportPriceCents);
  const auto reports = service_get("me/reports");
  ASSERT_TRUE(reports.has_value());
  ASSERT_FALSE((*reports)["reports"].empty());
  EXPECT_EQ((*reports)["reports"][0]["report_kind"], "obstetrico2_tri") << reports->dump();
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
}

}  // namespace
}  // namespace quillora::testing
