// The physician's records and account in the real window, against the demo service: a patient
// registered and found again by CPF, a clinic added and activated with a logo picked through the
// real file dialog, the profile edited with the sidebar following, and a training sample whose
// analysis is followed to its end. Screenshots go to <build>/host/tests/e2e/screenshots/records/.
#include <gtest/gtest.h>

#include <string>

#include "e2e/file_dialog_answers.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

class RecordsScreensTest : public WindowTest {
 protected:
  RecordsScreensTest() : WindowTest("records") {}

  // The demo service's doctor who finished onboarding signs in by phone and accepts the consent.
  void sign_in() {
    ASSERT_NO_FATAL_FAILURE(start_program({fixture_.argument()}));
    ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
    Page& page = *page_;
    const auto found = page.find({"complementary", "Menu do Quillora"});
    ASSERT_TRUE(found) << page.why();
    menu_ = *found;
  }

  json menu_;
  FixtureFolder fixture_{"records"};
  FileDialogAnswers dialogs_{fixture_.path()};
};

TEST_F(RecordsScreensTest, PatientsClinicsAndTheProfile) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  Page& page = *page_;

  // A patient registered with a CPF typed digit by digit is found again by that CPF.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Pacientes"));
  ASSERT_TRUE(page.find(text("Maria Aparecida Souza"))) << page.why();  // one of the demo's patients
  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.find(heading("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), "  Maria Clara Lima ")) << page.why();
  ASSERT_NO_FATAL_FAILURE(set_date("patient-birthdate", "1990-05-17"));
  ASSERT_TRUE(page.type(field("CPF opcional"), "390533447")) << page.why();
  EXPECT_TRUE(page.find(text("Complete os 11 dígitos do CPF."))) << page.why();
  ASSERT_TRUE(page.type(field("CPF opcional"), "05")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('patient-cpf').value === '390.533.447-05';"))
      << page.why();
  ASSERT_TRUE(page.shot("01-patient-dialog")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar paciente"))) << page.why();
  ASSERT_TRUE(page.find(text("Maria Clara Lima"))) << page.why();
  EXPECT_TRUE(page.find(text("Nascimento: 17/05/1990"))) << page.why();

  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), "Joana Prado")) << page.why();
  ASSERT_NO_FATAL_FAILURE(set_date("patient-birthdate", "1985-02-03"));
  ASSERT_TRUE(page.click(button("Salvar paciente"))) << page.why();
  ASSERT_TRUE(page.find(text("Joana Prado"))) << page.why();

  ASSERT_TRUE(page.type(field("Buscar por nome ou CPF"), "390.533.447-05")) << page.why();
  EXPECT_TRUE(page.until(R"(
    const rows = [...document.querySelectorAll('[data-testid=patient-results] li')];
    return rows.length === 1 && rows[0].innerText.includes('Maria Clara Lima');)"))
      << page.why();
  ASSERT_TRUE(page.shot("02-patient-found-by-cpf")) << page.why();

  // A clinic added becomes the active one; choosing the first makes it active again.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Clínicas", true));
  ASSERT_TRUE(page.find(text("Clínica Quillora Demonstração"))) << page.why();
  ASSERT_TRUE(page.click(button("Adicionar clínica"))) << page.why();
  ASSERT_TRUE(page.find(text("Nova clínica"))) << page.why();
  const auto active_name = "return document.getElementById('clinic-name').value;";
  EXPECT_TRUE(page.until("return document.getElementById('clinic-name').value === 'Nova clínica';"))
      << page.why();
  ASSERT_TRUE(page.type(field("WhatsApp"), "41999990001")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar"))) << page.why();
  ASSERT_TRUE(page.find(text("41999990001"))) << page.why();
  ASSERT_TRUE(page.shot("03-clinic-added")) << page.why();
  ASSERT_TRUE(page.click(text("Clínica Quillora Demonstração"))) << page.why();
  EXPECT_TRUE(
      page.until("return document.getElementById('clinic-name').value === 'Clínica Quillora Demonstração';"))
      << page.eval(active_name).dump();
  ASSERT_TRUE(page.shot("04-clinic-activated")) << page.why();

  // A logo picked through the real dialog lands on the active clinic, in its form and its row.
  ASSERT_NO_FATAL_FAILURE(write_picture(fixture_.path() / "logo.jpg", 160, 90));
  dialogs_.choose({fixture_.path() / "logo.jpg"});
  ASSERT_TRUE(page.click(button("Adicionar logo"))) << page.why();
  const auto logo_dialog = dialogs_.next_shown();
  ASSERT_TRUE(logo_dialog);
  EXPECT_EQ(logo_dialog->title, "Selecionar logomarca da clínica");
  EXPECT_EQ(logo_dialog->answer, "accepted") << logo_dialog->error;
  ASSERT_TRUE(page.until(shown_image, json::array({"Logo da clínica"}))) << page.why();
  ASSERT_TRUE(page.find(button("Trocar logo"))) << page.why();
  EXPECT_TRUE(page.until(R"(
    const rows = [...document.querySelectorAll('ul[aria-label="Clínicas"] li')];
    const logoOf = (name) => rows.find((row) => row.innerText.includes(name))?.querySelector('img') ?? null;
    return logoOf('Clínica Quillora Demonstração') !== null && logoOf('Nova clínica') === null;)"))
      << page.why();
  ASSERT_TRUE(page.shot("05-clinic-logo")) << page.why();

  // The profile's new name shows in the sidebar at once.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Perfil", true));
  const auto name = page.find(field("Nome completo"));
  ASSERT_TRUE(name) << page.why();
  page.eval("arguments[0].select();", json::array({*name}));
  ASSERT_TRUE(page.type(field("Nome completo"), "Dra. Marina Castro Lima")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar"))) << page.why();
  ASSERT_TRUE(page.find(button("Salvar"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(open_sidebar(menu_));
  EXPECT_TRUE(page.find({"text", "Dra. Marina Castro Lima", menu_})) << page.why();
  ASSERT_TRUE(page.shot("06-profile-saved")) << page.why();
  ASSERT_NO_FATAL_FAILURE(close_sidebar(menu_));

  // A training sample is queued, analysed and incorporated while the screen watches.
  ASSERT_NO_FATAL_FAILURE(go_to(menu_, "Treinamento", true));
  ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();
  ASSERT_TRUE(page.find(text("Amostras adicionadas · 0"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(write_picture(fixture_.path() / "laudo.jpg", 320, 240));
  dialogs_.choose({fixture_.path() / "laudo.jpg"});
  ASSERT_TRUE(page.click(button("Arquivos"))) << page.why();
  const auto sample_dialog = dialogs_.next_shown();
  ASSERT_TRUE(sample_dialog);
  EXPECT_EQ(sample_dialog->answer, "accepted") << sample_dialog->error;
  ASSERT_TRUE(page.find(text("Na fila"))) << page.why();
  EXPECT_TRUE(page.find(text("Aprendendo com as amostras… Você pode sair desta tela."))) << page.why();
  ASSERT_TRUE(page.shot("07-training-queued")) << page.why();
  ASSERT_TRUE(page.find(text("Incorporada"))) << page.why();
  EXPECT_TRUE(page.find(text("Padrão pronto · versão 1"))) << page.why();
  ASSERT_TRUE(page.shot("08-training-incorporated")) << page.why();
  ASSERT_TRUE(page.click(text("Incorporada"))) << page.why();
  ASSERT_TRUE(page.until(shown_image, json::array({"Documento original"}))) << page.why();
  EXPECT_TRUE(page.find(text("Página 1 · Apresentação"))) << page.why();
  ASSERT_TRUE(page.shot("09-training-sample")) << page.why();
}

}  // namespace
}  // namespace quillora::testing
