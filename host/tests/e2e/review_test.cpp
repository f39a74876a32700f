// A report issued end to end in the real window against the demo service: the seeded
// physician signs in, starts a new report from "Novo laudo", chooses the clinic, writes the
// text on the paper, identifies the patient and issues the report, which opens in the PDF
// viewer and whose charge the service's balance shows; then the same road for an obstetric kind. Screenshots go to <build>/host/tests/e2e/screenshots/review/.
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
};

TEST_F(ReviewWindowTest, ANewDocumentReportIsWrittenIdentifiedAndIssued) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  const auto before = service_balance();
  ASSERT_TRUE(before.has_value());

  ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
  ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();

  // A new report asks for its clinic first, even when there is only one.
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
  ASSERT_TRUE(page.shot("01-clinic-chooser")) << page.why();
  ASSERT_TRUE(page.click(button(kClinic))) << page.why();

  ASSERT_TRUE(page.type({"textbox", "Laudo"}, "Tireoide de dimensões normais, parênquima homogêneo.")) << page.why();
  ASSERT_TRUE(page.find(text(kClinic))) << page.why();
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_TRUE(page.shot("02-written")) << page.why();

  // Nothing identifies the patient yet: "Avançar" asks for her first.
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  EXPECT_TRUE(page.until("return document.activeElement?.id === 'patient-name-extracted';")) << page.why();
  ASSERT_TRUE(page.type(field("Nome"), "Joana Prado Lima")) << page.why();
  ASSERT_TRUE(page.type(field("Nascimento"), "3102198")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '31/02/198';"))
      << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  EXPECT_TRUE(page.find(text("Complete a data de nascimento."))) << page.why();
  ASSERT_TRUE(page.shot("03-patient-incomplete")) << page.why();
  ASSERT_EQ(page.eval("document.getElementById('patient-birthdate-iso-extracted').value = ''; return true;"), true);
  ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '12/03/1988';"))
      << page.why();
  ASSERT_TRUE(page.shot("04-patient")) << page.why();

  // Checked and issued at once: a written report has no final review of its own.
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  // The issued PDF opens in the viewer, its page drawn.
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  EXPECT_TRUE(page.until("return document.querySelector('canvas') !== null;")) << page.why();
  ASSERT_TRUE(page.shot("05-issued")) << page.why();
  const auto after = service_balance();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before - kReportPriceCents);

  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();

  // An obstetric kind on the same road: what the service asks of a written report is what the
  // paper and the patient's identification give, and nothing stops without saying why.
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
  ASSERT_TRUE(page.click(button("Obstétrico 2º/3º trim."))) << page.why();
  ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
  ASSERT_TRUE(page.click(button(kClinic))) << page.why();
  ASSERT_TRUE(page.type({"textbox", "Laudo"},
                        "Gestação única, feto vivo, cefálico. Biometria compatível com 30 semanas."))
      << page.why();
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_TRUE(page.shot("06-obstetric-written")) << page.why();
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome"), "Luiza Campos Ferreira")) << page.why();
  ASSERT_TRUE(page.type(field("Nascimento"), "05071992")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('patient-birthdate-iso-extracted').value === '05/07/1992';"))
      << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  EXPECT_TRUE(page.until("return document.querySelector('canvas') !== null;")) << page.why();
  ASSERT_TRUE(page.shot("07-obstetric-issued")) << page.why();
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
