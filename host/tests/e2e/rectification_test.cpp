// A report issued from the form, rectified end to end in the real window against the demo
// service: the seeded physician reopens the account's obstetric report from "Histórico", finds
// its values on the form, classifies the rectification when asked, corrects a measurement, the
// gestational age and the conclusion (the service's check refuses the blank conclusion first),
// checks the final review and issues the new version, which opens in the PDF viewer, costs
// nothing more and is listed as a correction of the original. Screenshots go to
// <build>/host/tests/e2e/screenshots/rectification/. A second walk loses the service while the
// rectification is being issued: the review says the report may be issued, and leaving it asks
// first, answered by the keyboard.
#include <gtest/gtest.h>

#include <string>

#include "e2e/window_fixture.hpp"
#include "store/secret_service_store.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kCorrected =
    "Gestação tópica, feto único, vivo, com biometria compatível com 28 semanas e 3 dias.";

class RectificationWindowTest : public WindowTest {
 protected:
  RectificationWindowTest() : WindowTest("rectification") {}

  json value_of(const std::string& id) {
    return page_->eval("return document.getElementById(arguments[0])?.value ?? null;", json::array({id}));
  }
  bool until_focused(const std::string& id) {
    return page_->until("return document.activeElement?.id === arguments[0];", json::array({id}));
  }
  // The text of a row of the final review's lists, by its label.
  json row_value(const std::string& label) {
    return page_->eval(
        "const dt = [...document.querySelectorAll('dt')].find((d) => d.textContent.trim() === arguments[0]);"
        "return dt?.nextElementSibling?.textContent.trim() ?? null;",
        json::array({label}));
  }
};

TEST_F(RectificationWindowTest, AFormReportIsCorrectedCheckedAndIssuedAsItsRectification) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  const auto before = service_balance();
  ASSERT_TRUE(before.has_value());
  const auto history = service_get("me/reports");
  ASSERT_TRUE(history && (*history)["reports"].size() == 1) << (history ? history->dump() : "no history");
  const std::string original = (*history)["reports"][0]["id"];
  const auto revision = service_get("reports/" + original + "/revision");
  ASSERT_TRUE(revision.has_value());
  const std::string exam_date = (*revision)["extracted"]["exam_date_iso_extracted"];
  const std::string exam_date_br =
      exam_date.substr(8, 2) + "/" + exam_date.substr(5, 2) + "/" + exam_date.substr(0, 4);

  // The issued report's values are on the form, the patient fixed, the conclusion as issued.
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  ASSERT_TRUE(page.find(heading("Obstétrico 2º/3º trim.", 1))) << page.why();
  const auto patient = page.find({"region", "Paciente selecionada"});
  ASSERT_TRUE(patient) << page.why();
  const json lines =
      page.eval("return [...arguments[0].querySelectorAll('p')].map((p) => p.textContent.trim());",
                json::array({*patient}));
  ASSERT_EQ(lines.size(), 2u) << lines.dump();
  EXPECT_EQ(lines[0], kSeededPatient);
  const std::string details = lines[1];  // the age depends on today
  EXPECT_EQ(details.rfind("12/03/1985 · ", 0), 0u) << details;
  EXPECT_NE(details.find(" anos e "), std::string::npos) << details;
  EXPECT_TRUE(details.ends_with(" · CPF 529.982.247-25")) << details;
  EXPECT_TRUE(
      page.find(text("Esta emissão será uma retificação append-only da versão vigente. Classifique-a abaixo "
                     "antes de conferir. O servidor manterá o original preservado e impedirá sua nova "
                     "impressão.")))
      << page.why();
  // Shown as the physician writes it, whatever the computer's language.
  EXPECT_EQ(value_of("exam_date_iso_extracted"), exam_date_br);
  EXPECT_EQ(value_of("ga_weeks_extracted"), "28");
  EXPECT_EQ(value_of("ga_days_extracted"), "2");
  EXPECT_EQ(value_of("bpd"), "71,50");
  EXPECT_EQ(value_of("bcf"), "142");
  EXPECT_EQ(value_of("mbv_mm"), "5,2");  // kept in millimetres, shown in centimetres
  EXPECT_EQ(value_of("technical-indication"), "growth_and_vitality");
  EXPECT_EQ(value_of("technical-conclusion"), kSeededConclusion);
  EXPECT_EQ(value_of("rectification-kind"), "");
  ASSERT_TRUE(page.shot("01-opened")) << page.why();

  // Unclassified, the check asks for the kind first.
  EXPECT_TRUE(page.find(text("Escolha a classificação da retificação para continuar."))) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  EXPECT_TRUE(until_focused("rectification-kind")) << page.why();
  ASSERT_TRUE(page.shot("02-kind-asked")) << page.why();
  ASSERT_TRUE(page.click(option("Correção"))) << page.why();
  EXPECT_TRUE(
      page.until("return !document.body.innerText.includes('Escolha a classificação da retificação');"))
      << page.why();

  // A measurement and the gestational age corrected on the form; the conclusion wiped.
  ASSERT_TRUE(page.replace({"field", "Dias"}, "3")) << page.why();
  ASSERT_TRUE(page.replace(field("Diâmetro biparietal · mm"), "72,4")) << page.why();
  ASSERT_TRUE(page.replace(field("Conclusão"), "")) << page.why();
  EXPECT_EQ(value_of("bpd"), "72,40") << "leaving the field writes the stored value back";

  // The service refuses a form report without a conclusion, and the focus goes to it.
  ASSERT_TRUE(until_recalculated()) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(text("Escreva a conclusão do laudo."))) << page.why();
  EXPECT_TRUE(until_focused("technical-conclusion")) << page.why();
  EXPECT_EQ(page.eval("return document.getElementById('technical-conclusion').getAttribute('aria-invalid');"),
            "true");
  ASSERT_TRUE(page.shot("03-conclusion-refused")) << page.why();
  ASSERT_TRUE(page.type(field("Conclusão"), kCorrected)) << page.why();

  // Checked: the final review shows what will be issued, the corrections included.
  ASSERT_TRUE(until_recalculated()) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Conferência final"})) << page.why();
  EXPECT_TRUE(until_focused("final-review-title")) << page.why();
  EXPECT_EQ(row_value("Paciente"), kSeededPatient);
  EXPECT_EQ(row_value("CPF"), "529.982.247-25");
  EXPECT_EQ(row_value("Exame"), "Obstétrico 2º/3º trim.");
  EXPECT_EQ(row_value("Data"), exam_date_br);
  EXPECT_EQ(row_value("Idade gestacional (IG)"), "28 semanas e 3 dias");
  EXPECT_EQ(row_value("Verificação"), "Concluída no servidor");
  EXPECT_EQ(row_value("Versão documental"), "Correção");
  EXPECT_EQ(row_value("Conclusão"), kCorrected);
  EXPECT_TRUE(page.find(text("preenchido pelo servidor")))
      << page.why();  // the fetal weight, from the new biometry
  ASSERT_TRUE(page.shot("04-final-review")) << page.why();
  const auto checked = page.find({"region", "Resultados conferidos"});
  ASSERT_TRUE(checked) << page.why();
  ASSERT_FALSE(page.eval("arguments[0].scrollIntoView({block: 'end'}); return true;", json::array({*checked}))
                   .is_null());
  ASSERT_TRUE(page.shot("05-final-review-end")) << page.why();

  // Issued: the new version opens in the viewer; a rectification is not charged again.
  ASSERT_TRUE(page.click(button("Gerar PDF"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  EXPECT_TRUE(
      page.until("return document.querySelector('canvas[aria-label=\"Página 1 do PDF\"]')?.width > 0;"))
      << page.why();
  ASSERT_TRUE(page.shot("06-issued")) << page.why();
  EXPECT_EQ(service_balance(), before);

  // What the service keeps: the new version supersedes the original, as a correction, with the
  // corrected values and conclusion.
  const auto after = service_get("me/reports");
  ASSERT_TRUE(after && (*after)["reports"].size() == 2) << (after ? after->dump() : "no history");
  const json& issued = (*after)["reports"][0];
  EXPECT_EQ(issued["supersedes"], original);
  EXPECT_EQ(issued["rectification"], "correcao");
  EXPECT_EQ(issued["charged_cents"], 0);
  EXPECT_TRUE(page.find(text("laudo-" + issued["id"].get<std::string>() + ".pdf"))) << page.why();
  const auto sent = service_get("reports/" + issued["id"].get<std::string>() + "/revision");
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ((*sent)["extracted"]["ga_days_extracted"], 3);
  EXPECT_EQ((*sent)["extracted"]["bpd"], 72.4);
  EXPECT_EQ((*sent)["extracted"]["hc"], 262.0);
  EXPECT_EQ((*sent)["conclusion_override"], kCorrected);
  EXPECT_EQ((*sent)["context"]["technical"]["indication"], "growth_and_vitality");

  // "Concluir" returns to the history, which lists the correction above the original.
  ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
  const auto list = page.find({"region", "Laudos emitidos"});
  ASSERT_TRUE(list) << page.why();
  ASSERT_TRUE(page.until("return arguments[0].querySelectorAll('li').length === 2;", json::array({*list})))
      << page.why();
  const json rows = page.eval(
      "return [...arguments[0].querySelectorAll('li > button:first-child')].map((b) => "
      "b.innerText.replace(/\\s+/g, ' ').trim());",
      json::array({*list}));
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  const std::string newest = rows[0], oldest = rows[1];
  EXPECT_EQ(newest.rfind("Obstétrico 2º/3º trim. 28s 3d · ", 0), 0u) << newest;
  EXPECT_TRUE(newest.ends_with(" · Correção")) << newest;
  EXPECT_EQ(oldest.rfind("Obstétrico 2º/3º trim. 28s 2d · ", 0), 0u) << oldest;
  EXPECT_FALSE(oldest.ends_with(" · Correção")) << oldest;
  ASSERT_TRUE(page.shot("07-history")) << page.why();
}

// The emission gets no answer (the service is gone): the review says the report may already be
// issued and charged, and "Voltar" asks before the review is dropped. Escape keeps it; the
// confirmation, given by the keyboard, leaves it for the history.
TEST_F(RectificationWindowTest, AnEmissionThatCouldNotBeConfirmedAsksBeforeTheReviewIsLeft) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  ASSERT_TRUE(page.click(option("Correção"))) << page.why();
  ASSERT_TRUE(until_recalculated()) << page.why();
  ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find({"region", "Conferência final"})) << page.why();

  service_.reset();
  ASSERT_TRUE(page.click(button("Gerar PDF"))) << page.why();
  ASSERT_TRUE(
      page.find(text("Não foi possível confirmar a emissão com o Quillora: o laudo pode já ter sido "
                     "emitido e cobrado. Confira o “Histórico” antes de gerar novamente.")))
      << page.why();
  EXPECT_TRUE(page.find(button("Abrir Histórico"))) << page.why();
  ASSERT_TRUE(page.shot("07-unconfirmed")) << page.why();

  ASSERT_TRUE(page.click(button("Voltar e corrigir"))) << page.why();
  ASSERT_TRUE(until_enabled("Voltar")) << page.why();
  ASSERT_TRUE(page.click(button("Voltar"))) << page.why();
  ASSERT_TRUE(page.find(text("O laudo pode já ter sido emitido"))) << page.why();
  ASSERT_TRUE(page.shot("08-leaving-asked")) << page.why();
  ASSERT_TRUE(page.type(button("Continuar a conferência"), "\uE00C")) << page.why();  // Escape
  ASSERT_TRUE(page.until("return !document.body.innerText.includes('O laudo pode já ter sido emitido');"))
      << page.why();
  EXPECT_TRUE(page.find(field("Classificação da retificação"))) << "the review stays: " << page.why();

  ASSERT_TRUE(page.click(button("Voltar"))) << page.why();
  ASSERT_TRUE(page.type(button("Sair da conferência"), "\uE007")) << page.why();  // Enter
  ASSERT_TRUE(page.find(heading("Histórico", 1))) << page.why();
  EXPECT_EQ(page.eval("return document.getElementById('rectification-kind');"), nullptr);
  // The service is gone, so the fixture's own clearing cannot run: the stored session goes here.
  EXPECT_TRUE(SecretServiceStore().remove());
}

}  // namespace
}  // namespace quillora::testing
