// The physician's records and account in the real window, against the demo service: a patient
// registered and found again by CPF, a clinic added and activated, the profile edited with the
// sidebar following. Screenshots go to <build>/host/tests/e2e/screenshots/records/.
#include <gtest/gtest.h>

#include <string>

#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

class RecordsScreensTest : public WindowTest {
 protected:
  RecordsScreensTest() : WindowTest("records") {}

  // The demo service's doctor who finished onboarding signs in by phone and accepts the consent.
  void sign_in() {
    ASSERT_NO_FATAL_FAILURE(start_program());
    Page& page = *page_;
    ASSERT_TRUE(page.type(field("Celular com DDD"), "11999990000")) << page.why();
    ASSERT_TRUE(page.click(button("Receber código por WhatsApp"))) << page.why();
    ASSERT_TRUE(page.type(field("Código de verificação"), "123456")) << page.why();
    ASSERT_TRUE(page.click(button("Confirmar código"))) << page.why();
    ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();
    ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
    const auto found = page.find({"complementary", "Menu do Quillora"});
    ASSERT_TRUE(found) << page.why();
    menu_ = *found;
  }

  // Opens a screen from the sidebar: a top-level item, or a link of "Configurações".
  void go_to(const std::string& label, bool in_settings = false) {
    Page& page = *page_;
    ASSERT_NO_FATAL_FAILURE(open_sidebar(menu_));
    if (in_settings) {
      // "Configurações" opens its group on the profile; the group's links are used once it is open.
      if (!page.eval("return document.getElementById('settings-navigation') !== null;").get<bool>()) {
        ASSERT_TRUE(page.click(button("Configurações", menu_))) << page.why();
        ASSERT_TRUE(page.find(heading("Perfil", 1))) << page.why();
        ASSERT_NO_FATAL_FAILURE(close_sidebar(menu_));
        ASSERT_NO_FATAL_FAILURE(open_sidebar(menu_));
      }
      ASSERT_TRUE(page.click(link(label, menu_))) << page.why();
    } else {
      ASSERT_TRUE(page.click(button(label, menu_))) << page.why();
    }
    ASSERT_TRUE(page.find(heading(label, 1))) << page.why();
    ASSERT_NO_FATAL_FAILURE(close_sidebar(menu_));
  }

  // Sets a date field as its picker would, for WebDriver types no dates.
  void set_date(const std::string& id, const std::string& iso) {
    const json set = page_->eval(R"(
      const input = document.getElementById(arguments[0]);
      input.value = arguments[1];
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return input.value;)",
                                 json::array({id, iso}));
    ASSERT_EQ(set, iso) << page_->why();
  }

  json menu_;
};

TEST_F(RecordsScreensTest, PatientsClinicsAndTheProfile) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  Page& page = *page_;

  // A patient registered with a CPF typed digit by digit is found again by that CPF.
  ASSERT_NO_FATAL_FAILURE(go_to("Pacientes"));
  ASSERT_TRUE(page.find(text("Maria Aparecida Souza"))) << page.why();  // one of the demo's patients
  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.find(heading("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), "  Maria Clara Lima ")) << page.why();
  ASSERT_NO_FATAL_FAILURE(set_date("patient-birthdate", "1990-05-17"));
  ASSERT_TRUE(page.type(field("CPF opcional"), "529982247")) << page.why();
  EXPECT_TRUE(page.find(text("Complete os 11 dígitos do CPF."))) << page.why();
  ASSERT_TRUE(page.type(field("CPF opcional"), "25")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('patient-cpf').value === '529.982.247-25';")) << page.why();
  ASSERT_TRUE(page.shot("01-patient-dialog")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar paciente"))) << page.why();
  ASSERT_TRUE(page.find(text("Maria Clara Lima"))) << page.why();
  EXPECT_TRUE(page.find(text("Nascimento: 17/05/1990"))) << page.why();

  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome completo"), "Joana Prado")) << page.why();
  ASSERT_NO_FATAL_FAILURE(set_date("patient-birthdate", "1985-02-03"));
  ASSERT_TRUE(page.click(button("Salvar paciente"))) << page.why();
  ASSERT_TRUE(page.find(text("Joana Prado"))) << page.why();

  ASSERT_TRUE(page.type(field("Buscar por nome ou CPF"), "529.982.247-25")) << page.why();
  EXPECT_TRUE(page.until(R"(
    const rows = [...document.querySelectorAll('[data-testid=patient-results] li')];
    return rows.length === 1 && rows[0].innerText.includes('Maria Clara Lima');)"))
      << page.why();
  ASSERT_TRUE(page.shot("02-patient-found-by-cpf")) << page.why();

  // A clinic added becomes the active one; choosing the first makes it active again.
  ASSERT_NO_FATAL_FAILURE(go_to("Clínicas", true));
  ASSERT_TRUE(page.find(text("Clínica Quillora Demonstração"))) << page.why();
  ASSERT_TRUE(page.click(button("Adicionar clínica"))) << page.why();
  ASSERT_TRUE(page.find(text("Nova clínica"))) << page.why();
  const auto active_name = "return document.getElementById('clinic-name').value;";
  EXPECT_TRUE(page.until("return document.getElementById('clinic-name').value === 'Nova clínica';")) << page.why();
  ASSERT_TRUE(page.type(field("WhatsApp"), "41999990001")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar"))) << page.why();
  ASSERT_TRUE(page.find(text("41999990001"))) << page.why();
  ASSERT_TRUE(page.shot("03-clinic-added")) << page.why();
  ASSERT_TRUE(page.click(text("Clínica Quillora Demonstração"))) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('clinic-name').value === 'Clínica Quillora Demonstração';"))
      << page.eval(active_name).dump();
  ASSERT_TRUE(page.shot("04-clinic-activated")) << page.why();

  // The profile's new name shows in the sidebar at once.
  ASSERT_NO_FATAL_FAILURE(go_to("Perfil", true));
  const auto name = page.find(field("Nome completo"));
  ASSERT_TRUE(name) << page.why();
  page.eval("arguments[0].select();", json::array({*name}));
  ASSERT_TRUE(page.type(field("Nome completo"), "Dra. Marina Castro Lima")) << page.why();
  ASSERT_TRUE(page.click(button("Salvar"))) << page.why();
  ASSERT_TRUE(page.find(button("Salvar"))) << page.why();
  ASSERT_NO_FATAL_FAILURE(open_sidebar(menu_));
  EXPECT_TRUE(page.find({"text", "Dra. Marina Castro Lima", menu_})) << page.why();
  ASSERT_TRUE(page.shot("05-profile-saved")) << page.why();
  ASSERT_NO_FATAL_FAILURE(close_sidebar(menu_));
}

}  // namespace
}  // namespace quillora::testing
