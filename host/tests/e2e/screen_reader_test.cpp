// What a screen reader meets in the real window (WebKitGTK's tree over AT-SPI, read as Orca
// reads it) against the demo service: a new physician's sign-in with a refused code, the profile
// set-up, a new patient, a new clinic and the obstetric form of the seeded report's
// rectification. At each stop every focusable element is named by its visible text and every
// heading has text; after each action that takes the focus away it lands on a named element;
// required fields are not invalid before they were left; the form's live regions reach AT-SPI.
// The figures of each stop and the date field's parts go to
// <build>/host/tests/e2e/screenshots/screen-reader/tree-webkitgtk.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/screen_reader_stops.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kTab = "\uE004";
constexpr const char* kEnter = "\uE007";
constexpr const char* kEscape = "\uE00C";
constexpr const char* kShift = "\uE008";

// The element of that name, whatever its role.
std::optional<AccessibleNode> named(const std::vector<AccessibleNode>& page, const std::string& name) {
  for (const auto& node : page)
    if (node.name == name) return node;
  return std::nullopt;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The parts of the date field whose name starts with `name`, in their order ("[dia] [mês] [ano]"),
// as the locale lays them out.
std::string date_parts(const std::vector<AccessibleNode>& page, const std::string& name) {
  std::string parts;
  bool after = false;
  for (const auto& node : page) {
    if (!after) {
      after = node.name.rfind(name, 0) == 0;
    } else if (node.role == "spin button") {
      parts += " [" + node.name + "]";
    } else if (!parts.empty()) {
      break;
    }
  }
  return parts.empty() ? " none" : parts;
}

class ScreenReaderTest : public WindowTest {
 protected:
  ScreenReaderTest() : WindowTest("screen-reader") {}

  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(stops_.connected()) << stops_.why();
  }

  void TearDown() override {
    std::filesystem::create_directories(shots_);
    std::ofstream(shots_ / "tree-webkitgtk.md") << stops_.table() << "\n" << notes_;
    WindowTest::TearDown();
  }

  // Shift+Tab: Shift held while Tab is pressed (Page::press releases each key before the next).
  bool shift_tab() {
    const json steps = json::array({{{"type", "keyDown"}, {"value", kShift}},
                                    {{"type", "keyDown"}, {"value", kTab}},
                                    {{"type", "keyUp"}, {"value", kTab}},
                                    {{"type", "keyUp"}, {"value", kShift}}});
    const json body = {{"actions", json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}}})}};
    const bool ok = session_->command("POST", "/actions", &body).ok;
    session_->command("DELETE", "/actions");
    return ok;
  }

  // The element with that id focused, its text selected and `keys` typed over it.
  bool type_into(const std::string& id, const std::string& keys) {
    const json focused = page_->eval(
        "const el = document.getElementById(arguments[0]); el?.focus(); el?.select?.(); return el !== null;",
        json::array({id}));
    return focused == true && page_->keys(keys);
  }

  // The names the focus goes through with Tab from the focused element, until `last` (at most
  // `limit` presses).
  std::vector<std::string> tab_cycle(const std::string& last, int limit = 12) {
    std::vector<std::string> names;
    for (int i = 0; i < limit; ++i) {
      if (!page_->press({kTab})) break;
      const auto event = stops_.tree().until([](const AccessibleEvent& e) { return e.kind == "focus"; }, 3);
      if (!event) break;
      names.push_back(event->node.name);
      if (event->node.name == last) break;
    }
    return names;
  }

  // A new screen is announced by the window's new name, which a screen reader says (it says
  // nothing of the focus moved to the screen's heading), and only once.
  void expect_announced(const std::string& title) {
    const std::string name = title == "Quillora" ? title : title + " — Quillora";
    const auto names = stops_.tree().window_names(name);
    std::string heard;
    for (const auto& each : names) heard += " \"" + each + "\"";
    EXPECT_TRUE(!names.empty() && names.back() == name)
        << title << ": the window was not named \"" << name
        << "\"; its names:" << (heard.empty() ? " none" : heard);
    // The same screen is not said again while it stays.
    const auto again = stops_.tree().window_names(name, 0.3);
    EXPECT_TRUE(again.empty() || again.back() != name) << title << ": announced twice";
    notes_ += "Window named on \"" + title + "\":" + heard + "\n\n";
  }

  // The description the focus event of the element reached with Tab from `from` (an element's
  // id) carries, beside the sentence the screen shows then (`shown`, a script's text).
  std::pair<std::optional<AccessibleEvent>, std::string> tab_from(const std::string& from,
                                                                  const std::string& shown) {
    stops_.tree().events();
    const bool focused = page_->eval("document.getElementById(arguments[0])?.focus(); return true;",
                                     json::array({from})) == true;
    if (!focused || !page_->press({kTab})) return {std::nullopt, ""};
    auto event = stops_.tree().until(
        [](const AccessibleEvent& e) { return e.kind == "focus" && e.node.role == "push button"; }, 5);
    const json sentence = page_->eval(shown);
    return {event, sentence.is_string() ? sentence.get<std::string>() : ""};
  }

  ScreenReaderStops stops_;
  std::string notes_;
};

TEST_F(ScreenReaderTest, ANewPhysicianFromSignInToTheObstetricFormAsAScreenReaderMeetsIt) {
  // Under a pt-BR desktop, as the physicians' are.
  ASSERT_NO_FATAL_FAILURE(start_program({}, {{"LANG", "pt_BR.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}}));
  Page& page = *page_;

  // Sign-in: the number, then the code view, whose send button is named by what it shows.
  ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
  const auto number_view = stops_.stop("sign-in: number");
  const auto request = find(number_view, "push button", "Receber código por WhatsApp");
  ASSERT_TRUE(request) << "no button \"Receber código por WhatsApp\"";
  ASSERT_TRUE(page.type(field("Celular com DDD"), "21988887777")) << page.why();
  ASSERT_TRUE(page.press({kEnter})) << page.why();
  ASSERT_TRUE(page.find(field("Código de verificação"))) << page.why();
  stops_.focus_after(page, "the code sent");
  {
    const auto code_view = stops_.stop("sign-in: code");
    const auto confirm = find(code_view, "push button", "Confirmar código");
    ASSERT_TRUE(confirm) << "no button named \"Confirmar código\"";
    // One element whose text changed keeps its first name in a screen reader that has met it.
    EXPECT_NE(confirm->object, request->object) << "\"Confirmar código\" is the number view's button renamed";
  }

  // A refused code: the field takes the focus back, invalid and described by the refusal.
  ASSERT_TRUE(page.keys("000000")) << page.why();
  ASSERT_TRUE(page.press({kEnter})) << page.why();
  ASSERT_TRUE(page.find(text("Código incorreto."))) << page.why();
  stops_.focus_after(page, "a refused code");
  {
    const auto refused = stops_.stop("sign-in: refused code");
    const auto code = find(refused, "entry", "Código de verificação");
    ASSERT_TRUE(code) << "no code field";
    EXPECT_TRUE(code->focused) << describe(*code);
    EXPECT_TRUE(code->invalid) << describe(*code);
    EXPECT_TRUE(contains(code->description, "Código incorreto.")) << describe(*code);
  }
  ASSERT_TRUE(type_into("login-code", "123456")) << page.why();
  ASSERT_TRUE(page.press({kEnter})) << page.why();
  ASSERT_TRUE(page.find(heading("Autorizar envio de dados à IA"))) << page.why();
  stops_.focus_after(page, "the code accepted");
  expect_announced("Autorizar envio de dados à IA");
  stops_.stop("consent");
  ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();

  std::string first_save;
  // The profile set-up: the signature area and "Salvar e continuar" are met by Tab and say
  // what they are and what is missing; the fields are required.
  ASSERT_TRUE(page.find(heading("Configure seu perfil"))) << page.why();
  expect_announced("Configure seu perfil");
  {
    const auto setup = stops_.stop("profile set-up");
    const auto pad = named(setup, "Área para desenhar assinatura");
    ASSERT_TRUE(pad) << "no signature area";
    EXPECT_TRUE(pad->focusable) << describe(*pad);
    EXPECT_TRUE(contains(pad->description, "mouse, trackpad ou toque")) << describe(*pad);
    const auto save = find(setup, "push button", "Salvar e continuar");
    ASSERT_TRUE(save) << "no \"Salvar e continuar\"";
    first_save = save->object;
    EXPECT_TRUE(save->focusable) << describe(*save);
    EXPECT_TRUE(contains(save->description, "Para continuar, falta")) << describe(*save);
    for (const char* label : {"Nome completo", "CRM", "Estado do CRM"}) {
      const auto input = named(setup, label);
      ASSERT_TRUE(input) << "no field " << label;
      EXPECT_TRUE(input->required) << describe(*input);
      EXPECT_FALSE(input->invalid) << describe(*input);
    }
  }
  ASSERT_TRUE(page.eval("document.getElementById('profile-full-name').focus(); return true;") == true);
  const auto cycle = tab_cycle("Sair da conta");
  std::string walked;
  for (const auto& name : cycle) walked += " → " + name;
  for (const char* stop : {"Área para desenhar assinatura", "Salvar e continuar"})
    EXPECT_NE(std::find(cycle.begin(), cycle.end(), stop), cycle.end())
        << stop << " not in the Tab order:" << walked;
  notes_ += "Profile set-up, Tab from \"Nome completo\":" + walked + "\n\n";

  ASSERT_TRUE(page.type(field("Nome completo"), "Helena Prado Castro")) << page.why();
  ASSERT_TRUE(page.type(field("CRM"), "654321")) << page.why();
  ASSERT_TRUE(page.click(option("RJ — Rio de Janeiro"))) << page.why();
  // What "Salvar e continuar" says as the focus reaches it is what the screen says is missing
  // then: the signature only, and nothing once it is drawn.
  const char* missing_now =
      "return document.getElementById('profile-setup-missing')?.textContent.trim() ?? '';";
  {
    ASSERT_TRUE(
        page.eval("document.querySelector('svg[role=application]').id = 'profile-pad'; return true;") ==
        true);
    const auto [save, shown] = tab_from("profile-pad", missing_now);
    ASSERT_TRUE(save) << "Tab from the signature area reached no button";
    EXPECT_EQ(save->node.name, "Salvar e continuar") << describe(save->node);
    EXPECT_EQ(shown, "Para continuar, falta a assinatura.");
    EXPECT_EQ(save->node.description, shown) << "what the screen says is missing: \"" << shown << "\"";
    // A screen reader keeps the description it read of an object: the button met with another
    // sentence must be another object.
    EXPECT_NE(save->node.object, first_save) << "the button met with the sentence of the empty form";
    first_save = save->node.object;
  }
  ASSERT_TRUE(page.draw({"application", "Área para desenhar assinatura"}, handwritten_signature()))
      << page.why();
  {
    const auto [save, shown] = tab_from("profile-pad", missing_now);
    ASSERT_TRUE(save) << "Tab from the signature area reached no button";
    EXPECT_EQ(save->node.name, "Salvar e continuar") << describe(save->node);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(save->node.description, shown) << "nothing is missing, yet it says so";
    EXPECT_NE(save->node.object, first_save) << "the button met when the signature was missing";
  }
  ASSERT_TRUE(page.click(button("Salvar e continuar"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  stops_.focus_after(page, "\"Salvar e continuar\"");
  EXPECT_TRUE(page.until("return document.activeElement?.id === 'screen-title';")) << page.why();
  expect_announced("Quillora");
  stops_.stop("home");

  // A new patient: name and birth date required, invalid only once left empty.
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Pacientes"));
  expect_announced("Pacientes");
  stops_.stop("patients");
  ASSERT_TRUE(page.click(button("Nova paciente"))) << page.why();
  ASSERT_TRUE(page.find(field("Nome completo"))) << page.why();
  {
    const auto dialog = stops_.stop("new patient");
    for (const char* label : {"Nome completo", "Data de nascimento"}) {
      const auto input = named(dialog, label);
      ASSERT_TRUE(input) << "no field " << label;
      EXPECT_TRUE(input->required) << describe(*input);
      EXPECT_FALSE(input->invalid) << "invalid before anything was typed: " << describe(*input);
    }
    notes_ += "\"Data de nascimento\" under LANG=pt_BR.UTF-8, its parts:" +
              date_parts(dialog, "Data de nascimento") + "\n\n";
  }
  ASSERT_TRUE(page.eval("document.getElementById('patient-name').focus(); return true;") == true);
  ASSERT_TRUE(page.press({kTab})) << page.why();
  {
    const auto left = stops_.tree().page();
    const auto name = named(left, "Nome completo");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->invalid) << "left empty, yet not invalid: " << describe(*name);
  }
  // A CPF with its error, left with Tab and come back to with Shift+Tab: what comes back is an
  // object the caret was not in (a screen reader says nothing of a focus that returns to the
  // object its caret is in), named and described by the error on screen.
  {
    ASSERT_TRUE(type_into("patient-cpf", "123")) << page.why();
    ASSERT_TRUE(page.find(text("Complete os 11 dígitos do CPF."))) << page.why();
    const auto typed = named(stops_.tree().page(), "CPF opcional");
    ASSERT_TRUE(typed) << "no field \"CPF opcional\"";
    EXPECT_TRUE(contains(typed->description, "Complete os 11 dígitos do CPF.")) << describe(*typed);
    stops_.tree().events();
    ASSERT_TRUE(page.press({kTab})) << page.why();
    ASSERT_TRUE(stops_.tree().until([](const AccessibleEvent& e) { return e.kind == "focus"; }, 3));
    ASSERT_TRUE(shift_tab());
    const auto back = stops_.tree().until(
        [](const AccessibleEvent& e) { return e.kind == "focus" && e.node.name.rfind("CPF", 0) == 0; }, 3);
    ASSERT_TRUE(back) << "Shift+Tab did not come back to the CPF";
    EXPECT_NE(back->node.object, typed->object) << "the focus came back to the object the caret was in";
    EXPECT_TRUE(back->node.invalid) << describe(back->node);
    EXPECT_TRUE(contains(back->node.description, "Complete os 11 dígitos do CPF.")) << describe(back->node);
  }
  ASSERT_TRUE(page.press({kEscape})) << page.why();

  // A new clinic: its WhatsApp is required, not invalid before it was left.
  const auto menu = page.find({"complementary", "Menu do Quillora"});
  ASSERT_TRUE(menu) << page.why();
  ASSERT_NO_FATAL_FAILURE(go_to(*menu, "Clínicas", true));
  expect_announced("Clínicas");
  ASSERT_TRUE(page.click(button("Adicionar clínica"))) << page.why();
  ASSERT_TRUE(page.until("return document.getElementById('clinic-name')?.value === 'Nova clínica';"))
      << page.why();
  {
    const auto clinic = stops_.stop("clinics: a new clinic");
    const auto whatsapp = named(clinic, "WhatsApp");
    ASSERT_TRUE(whatsapp) << "no field WhatsApp";
    EXPECT_TRUE(whatsapp->required) << describe(*whatsapp);
    EXPECT_FALSE(whatsapp->invalid) << "invalid before anything was typed: " << describe(*whatsapp);
  }

  // The obstetric form: every field and heading named wherever the view is; the classification
  // not yet invalid; a value the form cannot read said from "Erros de preenchimento".
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  ASSERT_TRUE(page.until("return document.getElementById('bpd') !== null;")) << page.why();
  {
    const auto form = stops_.stop("obstetric form");
    const auto kind = named(form, "Classificação da retificação");
    ASSERT_TRUE(kind) << "no field \"Classificação da retificação\"";
    EXPECT_TRUE(kind->required) << describe(*kind);
    EXPECT_FALSE(kind->invalid) << "invalid before anything was chosen: " << describe(*kind);
    notes_ +=
        "\"Data do exame\" under LANG=pt_BR.UTF-8, its parts:" + date_parts(form, "Data do exame") + "\n\n";
  }
  stops_.tree().events();
  ASSERT_TRUE(type_into("bpd", "7a")) << page.why();
  ASSERT_TRUE(page.find(text("Use somente um valor numérico válido."))) << page.why();
  const auto said = stops_.tree().until([](const AccessibleEvent& event) {
    return event.kind == "live" && event.node.name == "Erros de preenchimento" &&
           contains(event.detail, "Use somente um valor numérico válido.");
  });
  EXPECT_TRUE(said) << "\"Erros de preenchimento\" sent no event for the value the form cannot read";
  // Far from the seeded measure, so that its results change; what the page says of them, once
  // recalculated, must reach AT-SPI too.
  ASSERT_TRUE(type_into("bpd", "60")) << page.why();
  ASSERT_TRUE(page.press({kTab})) << page.why();
  const bool announced = page.until(R"(
    const region = [...document.querySelectorAll('[role=status]')]
      .find((el) => el.getAttribute('aria-label') === 'Resultados dos cálculos');
    return region !== undefined && region.textContent.trim() !== '';)");
  if (announced) {
    const auto results = stops_.tree().until([](const AccessibleEvent& event) {
      return event.kind == "live" && event.node.name == "Resultados dos cálculos" && !event.detail.empty();
    });
    EXPECT_TRUE(results) << "\"Resultados dos cálculos\" sent no event for what it says";
  }
  notes_ += std::string("\"Resultados dos cálculos\" after the measure changed: ") +
            (announced ? "announced" : "the demo's recalculation gave nothing to announce") + "\n\n";
  stops_.stop("obstetric form: after an edit");
}

}  // namespace
}  // namespace quillora::testing
