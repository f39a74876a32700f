// The patient step of a written report in the real window, against the demo service, typed as a
// physician types: key by key into whatever holds the focus. A click on "Conferir laudo" right
// after the last keystroke goes through; a focus move the page asked for lands late (its frame
// held back, as on a loaded machine) and never takes the field the physician went to meanwhile.
// Screenshots go to <build>/host/tests/e2e/screenshots/patient-step/.
#include <gtest/gtest.h>

#include <string>

#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr long kReportPriceCents = 1490;

// Holds back every animation frame the page asks for until `release` (a machine too busy to
// paint); the held callbacks then run on the next real frame, in order, and are counted.
constexpr const char* kHoldFrames = R"(
  const frames = { held: [], ran: 0, released: 0 };
  const real = window.requestAnimationFrame.bind(window);
  window.__heldFrames = frames;
  window.requestAnimationFrame = (callback) => { frames.held.push(callback); return 0; };
  frames.release = () => {
    window.requestAnimationFrame = real;
    const held = frames.held.splice(0);
    frames.released = held.length;
    for (const callback of held) real((time) => { try { callback(time); } finally { frames.ran += 1; } });
    return held.length;
  };
  return true;)";

class PatientStepWindowTest : public WindowTest {
 protected:
  PatientStepWindowTest() : WindowTest("patient-step") {}

  // Signed in, a new thyroid report for the clinic written on the paper, "Avançar" available.
  void write_report() {
    ASSERT_NO_FATAL_FAILURE(
        write_seeded_thyroid_report("Tireoide de dimensões normais, parênquima homogêneo."));
    ASSERT_TRUE(until_enabled("Avançar")) << page_->why();
  }

  void hold_frames() { ASSERT_EQ(page_->eval(kHoldFrames), true) << page_->why(); }

  // Lets the held frames run and waits until every one of them has.
  void release_frames() {
    const json released = page_->eval("return window.__heldFrames.release();");
    ASSERT_TRUE(released.is_number_integer()) << page_->why();
    EXPECT_GT(released.get<int>(), 0) << "no frame was asked for while they were held";
    ASSERT_TRUE(page_->until("return window.__heldFrames.ran === window.__heldFrames.released;"))
        << page_->why();
  }

  json value_of(const std::string& id) {
    return page_->eval("return document.getElementById(arguments[0])?.value ?? null;", json::array({id}));
  }
  json focused_id() { return page_->eval("return document.activeElement?.id ?? null;"); }
};

TEST_F(PatientStepWindowTest, AClickRightAfterTheLastKeystrokeChecksAndIssuesTheReport) {
  ASSERT_NO_FATAL_FAILURE(write_report());
  Page& page = *page_;
  const auto before = service_balance();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("Nome"), "Joana Prado Lima")) << page.why();
  ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
  // At once: the birth date's check with the service is still under way.
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  EXPECT_TRUE(page.until("return document.querySelector('canvas') !== null;")) << page.why();
  ASSERT_TRUE(page.shot("01-issued-at-once")) << page.why();
  const auto after = service_balance();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before - kReportPriceCents);
}

TEST_F(PatientStepWindowTest, DigitsTypedAfterARefusedCheckStayInTheFieldTheyWereTypedIn) {
  ASSERT_NO_FATAL_FAILURE(write_report());
  Page& page = *page_;
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  ASSERT_TRUE(page.type(field("CPF opcional"), "123")) << page.why();
  ASSERT_TRUE(page.click(field("Nome"))) << page.why();
  // The refusal asks for the name's focus; that frame comes only after the physician has gone
  // on to the birth date and typed half of it.
  ASSERT_NO_FATAL_FAILURE(hold_frames());
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(text("Complete os 11 dígitos do CPF."))) << page.why();
  ASSERT_TRUE(page.click(field("Nascimento"))) << page.why();
  ASSERT_TRUE(page.keys("3102")) << page.why();
  ASSERT_NO_FATAL_FAILURE(release_frames());
  ASSERT_TRUE(page.keys("2020")) << page.why();
  EXPECT_EQ(value_of("patient-birthdate-iso-extracted"), "31/02/2020");
  EXPECT_EQ(value_of("patient-name-extracted"), "");
  EXPECT_EQ(value_of("patient-cpf-extracted"), "123");
  EXPECT_EQ(focused_id(), "patient-birthdate-iso-extracted");
  EXPECT_TRUE(page.find(text("Informe uma data de nascimento válida."))) << page.why();
  ASSERT_TRUE(page.shot("02-digits-kept")) << page.why();
}

TEST_F(PatientStepWindowTest, ALateFocusMoveNeverTakesTheFieldThePhysicianIsTypingIn) {
  ASSERT_NO_FATAL_FAILURE(write_report());
  Page& page = *page_;
  const auto before = service_balance();
  ASSERT_TRUE(before.has_value());
  // "Avançar" asks for the name's focus once the patient step is drawn; the frame comes late,
  // when the physician has typed the name and begun the birth date.
  ASSERT_NO_FATAL_FAILURE(hold_frames());
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
  ASSERT_TRUE(page.click(field("Nome"))) << page.why();
  ASSERT_TRUE(page.keys("Paciente 1 da Silva")) << page.why();
  ASSERT_TRUE(page.click(field("Nascimento"))) << page.why();
  ASSERT_TRUE(page.keys("1503")) << page.why();
  ASSERT_NO_FATAL_FAILURE(release_frames());
  ASSERT_TRUE(page.keys("1990")) << page.why();
  EXPECT_EQ(value_of("patient-name-extracted"), "Paciente 1 da Silva");
  EXPECT_EQ(value_of("patient-birthdate-iso-extracted"), "15/03/1990");
  EXPECT_EQ(focused_id(), "patient-birthdate-iso-extracted");
  ASSERT_TRUE(page.shot("03-typed-where-chosen")) << page.why();

  // And the report goes out under the name as typed.
  ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  const auto after = service_balance();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before - kReportPriceCents);
}

}  // namespace
}  // namespace quillora::testing
