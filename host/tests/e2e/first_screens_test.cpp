// The first screens end to end: the real program under Xvfb, driven through WebDriver with
// real input events, against the standalone demo service in its own process, with the
// session kept in the real Secret Service. A new physician signs in by phone, accepts the
// AI-data consent, sets up the profile with a drawn signature and reaches the shell; after a
// restart the session resumes and the consent is asked again. Every step leaves a
// screenshot in <build>/host/tests/e2e/screenshots/.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/window_fixture.hpp"
#include "store/secret_service_store.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

using FirstScreensTest = WindowTest;

// "Salvar e continuar" stays in the Tab order while it may not be used: it refuses by aria-disabled.
constexpr const char* kSaveRefused = "return arguments[0].getAttribute('aria-disabled') === 'true';";

TEST_F(FirstScreensTest, ANewPhysicianSignsInSetsUpTheProfileAndTheSessionResumesAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;

  // Sign-in by phone: the number typed digit by digit takes the mask; WhatsApp is the default.
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  ASSERT_TRUE(page.shot("01-sign-in")) << page.why();
  ASSERT_TRUE(page.type(field("Celular com DDD"), "41987654321")) << page.why();
  ASSERT_TRUE(page.until("return document.getElementById('login-phone').value === '(41) 98765-4321';"))
      << page.why();
  const auto whatsapp = page.find({"radio", "WhatsApp"});
  ASSERT_TRUE(whatsapp) << page.why();
  EXPECT_EQ(page.eval("return arguments[0].getAttribute('aria-checked');", json::array({*whatsapp})), "true");
  ASSERT_TRUE(page.shot("02-phone-typed")) << page.why();

  ASSERT_TRUE(page.click(button("Receber código por WhatsApp"))) << page.why();
  ASSERT_TRUE(page.find(heading("Confira seu WhatsApp"))) << page.why();
  EXPECT_TRUE(page.find(text("+55 (41) 98765-4321"))) << page.why();
  EXPECT_TRUE(page.find(text("O código é válido por 5 minutos."))) << page.why();
  // The service asks for 30 s before another code; the wait counts down from there.
  EXPECT_TRUE(page.until(R"(
    const resend = [...document.querySelectorAll('button')].find((b) => /Reenviar em \d+s/.test(b.textContent));
    return resend !== undefined && resend.disabled && Number(resend.textContent.match(/\d+/)[0]) <= 30;)"))
      << page.why();
  ASSERT_TRUE(page.type(field("Código de verificação"), "123456")) << page.why();
  ASSERT_TRUE(page.shot("03-code")) << page.why();
  ASSERT_TRUE(page.click(button("Confirmar código"))) << page.why();

  // The AI-data consent comes first, then the new account's profile set-up.
  ASSERT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
  EXPECT_TRUE(token_stored()) << "the session's refresh token is not in the Secret Service";
  ASSERT_TRUE(page.shot("04-consent")) << page.why();
  ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();

  ASSERT_TRUE(page.find(heading("Configure seu perfil"))) << page.why();
  const auto save = page.find(button("Salvar e continuar"));
  ASSERT_TRUE(save) << page.why();
  EXPECT_EQ(page.eval(kSaveRefused, json::array({*save})), true);
  ASSERT_TRUE(page.shot("05-profile-empty")) << page.why();

  ASSERT_TRUE(page.type(field("Nome completo"), "Ana Beatriz Souza")) << page.why();
  ASSERT_TRUE(page.type(field("CRM"), "12a3456")) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('profile-crm').value === '123456';")) << page.why();
  ASSERT_TRUE(page.click(option("PR — Paraná"))) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('profile-crm-uf').value === 'PR';")) << page.why();
  // Nothing is drawn yet, so the profile cannot be saved. The button is made anew for each
  // sentence of what is missing (so a screen reader hears the sentence now): found again.
  const auto save_unsigned = page.find(button("Salvar e continuar"));
  ASSERT_TRUE(save_unsigned) << page.why();
  EXPECT_EQ(page.eval(kSaveRefused, json::array({*save_unsigned})), true);

  // A signature in one stroke that leaves the area at the right: the captured pointer keeps
  // drawing there, clamped to the edge.
  const auto signature = handwritten_signature();
  ASSERT_TRUE(page.draw({"application", "Área para desenhar assinatura"}, signature)) << page.why();
  const json drawn = page.eval(R"(
    const lines = [...document.querySelectorAll('svg[aria-label="Área para desenhar assinatura"] polyline')];
    return lines.map((line) => ({
      inProgress: line.hasAttribute('data-in-progress'),
      points: line.getAttribute('points').trim().split(/\s+/).map((pair) => pair.split(',').map(Number)),
    }));)");
  ASSERT_TRUE(drawn.is_array()) << page.why();
  ASSERT_EQ(drawn.size(), 1u) << drawn.dump();
  EXPECT_EQ(drawn[0]["inProgress"], false);
  const json& points = drawn[0]["points"];
  EXPECT_GE(points.size(), signature.size() / 2);  // moves may be coalesced, never invented
  for (const auto& point : points) {
    EXPECT_TRUE(point[0] >= 0 && point[0] <= 600 && point[1] >= 0 && point[1] <= 250) << point.dump();
  }
  EXPECT_EQ(points.back()[0], 600) << "the stroke that left the area is not clamped to its edge";
  const auto save_signed = page.find(button("Salvar e continuar"));
  ASSERT_TRUE(save_signed) << page.why();
  EXPECT_EQ(page.eval(kSaveRefused, json::array({*save_signed})), false);
  ASSERT_TRUE(page.shot("06-profile-filled")) << page.why();

  ASSERT_TRUE(page.click(button("Salvar e continuar"))) << page.why();

  // The shell opens on the home screen.
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  const auto menu = page.find({"complementary", "Menu do Quillora"});
  ASSERT_TRUE(menu) << page.why();
  ASSERT_TRUE(page.shot("07-home")) << page.why();

  // Open, it names the physician and the registration.
  ASSERT_NO_FATAL_FAILURE(open_sidebar(*menu));
  EXPECT_TRUE(page.find({"text", "Ana Beatriz Souza", *menu})) << page.why();
  EXPECT_TRUE(page.find({"text", "CRM 123456/PR", *menu})) << page.why();
  EXPECT_TRUE(page.find({"text", "AN", *menu})) << page.why();
  ASSERT_TRUE(page.shot("08-sidebar-open")) << page.why();
  struct Visit {
    std::string label, shot;
  };
  for (const Visit& visit : {Visit{"Novo laudo", "09-new-report"}, Visit{"Histórico", "10-history"},
                             Visit{"Pacientes", "11-patients"}}) {
    SCOPED_TRACE(visit.label);
    ASSERT_TRUE(page.click(button(visit.label, *menu))) << page.why();
    ASSERT_TRUE(page.find(heading(visit.label, 1))) << page.why();
    const auto item = page.find(button(visit.label, *menu));
    ASSERT_TRUE(item) << page.why();
    EXPECT_EQ(page.eval("return arguments[0].getAttribute('aria-current');", json::array({*item})), "page");
    ASSERT_NO_FATAL_FAILURE(close_sidebar(*menu));
    ASSERT_TRUE(page.shot(visit.shot)) << page.why();
    ASSERT_NO_FATAL_FAILURE(open_sidebar(*menu));
  }

  // "Configurações" opens its group on the profile; its links change the route, not the URL.
  ASSERT_TRUE(page.click(button("Configurações", *menu))) << page.why();
  ASSERT_TRUE(page.find(heading("Perfil", 1))) << page.why();
  ASSERT_NO_FATAL_FAILURE(close_sidebar(*menu));
  ASSERT_TRUE(page.shot("12-settings")) << page.why();
  ASSERT_NO_FATAL_FAILURE(open_sidebar(*menu));
  EXPECT_TRUE(page.until("return document.getElementById('settings-navigation') !== null;")) << page.why();
  ASSERT_TRUE(page.shot("13-settings-group")) << page.why();
  for (const std::string label : {"Clínicas", "Treinamento"}) {
    SCOPED_TRACE(label);
    ASSERT_TRUE(page.click(link(label, *menu))) << page.why();
    ASSERT_TRUE(page.find(heading(label, 1))) << page.why();
    ASSERT_NO_FATAL_FAILURE(close_sidebar(*menu));
    ASSERT_TRUE(page.shot(label == "Clínicas" ? "14-clinics" : "15-training")) << page.why();
    ASSERT_NO_FATAL_FAILURE(open_sidebar(*menu));
  }
  EXPECT_EQ(page.eval("return location.hash;"), "");
  ASSERT_TRUE(page.click(button("Início", *menu))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  EXPECT_TRUE(page.until("return document.getElementById('settings-navigation') === null;")) << page.why();

  // A restart: the session resumes from the Secret Service, and the consent is asked again
  // before anything else; the saved profile lets the physician straight into the shell.
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& again = *page_;
  ASSERT_TRUE(again.find(heading("Autorizar envio de dados à IA"))) << again.why();
  EXPECT_EQ(again.eval("return document.getElementById('login-phone');"), nullptr) << "the sign-in was shown";
  ASSERT_TRUE(again.shot("16-restart-consent")) << again.why();
  ASSERT_TRUE(again.click(button("Autorizar envio à IA e continuar"))) << again.why();
  ASSERT_TRUE(again.find({"region", "Resumo da conta"})) << again.why();
  EXPECT_EQ(again.eval("return document.getElementById('profile-full-name');"), nullptr)
      << "the saved profile was asked for again";
  ASSERT_TRUE(again.shot("17-restart-home")) << again.why();
  const auto menu_again = again.find({"complementary", "Menu do Quillora"});
  ASSERT_TRUE(menu_again) << again.why();
  ASSERT_NO_FATAL_FAILURE(open_sidebar(*menu_again));
  EXPECT_TRUE(again.find({"text", "CRM 123456/PR", *menu_again})) << again.why();
}

}  // namespace
}  // namespace quillora::testing
