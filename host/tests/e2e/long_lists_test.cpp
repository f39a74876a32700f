// The history and the patients of an account with 2,000 of each, in the real window: only the
// rows near the view are in the page, each says its place and the list's size, real keys move
// the focus through every row (End to the oldest report), the focused row stays while the list
// scrolls far from it, a search answers from the service's data, and the one actions menu opens
// for the row that asks and gives the focus back to its button. The screen reader's tree of the
// long list names every control.
#include <gtest/gtest.h>

#include <string>

#include "e2e/accessible_tree.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kEnter = "\uE007";
constexpr const char* kEscape = "\uE00C";
constexpr const char* kPageDown = "\uE00F";
constexpr const char* kEnd = "\uE010";
constexpr const char* kHome = "\uE011";
constexpr const char* kArrowDown = "\uE015";

// The row holding the focus: its place, the list's size and how many rows are in the page.
constexpr const char* kFocusedRow = R"(
  const row = document.activeElement?.closest('li[aria-posinset]');
  if (!row) return null;
  return { place: Number(row.getAttribute('aria-posinset')), size: Number(row.getAttribute('aria-setsize')),
           mounted: row.parentElement.children.length, connected: row.isConnected };)";

// What the patients' live region says (read out, not shown).
constexpr const char* kSaid = R"(
  const said = document.querySelector('[data-testid=patient-results] [aria-live]');
  return said !== null && said.textContent.trim() === arguments[0];)";

class LongLists : public WindowTest {
 protected:
  LongLists() : WindowTest("long-lists") { service_arguments_ = {"--seed-records=2000"}; }

  json focused_row() { return page_->eval(kFocusedRow); }

  bool until_place(int place) {
    return page_->until(
        "const row = document.activeElement?.closest('li[aria-posinset]');"
        "return row !== null && row !== undefined && Number(row.getAttribute('aria-posinset')) === "
        "arguments[0];",
        json::array({place}));
  }
};

TEST_F(LongLists, EveryRowByTheKeysAndTheFocusKeptOnItsRow) {
  std::string why;
  auto tree = AccessibleTree::connect(why);
  ASSERT_TRUE(tree) << why;
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));

  // The history: the demo's own report and 2,000 older ones.
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Histórico"));
  const auto list = page.find({"region", "Laudos emitidos"});
  ASSERT_TRUE(list) << page.why();
  ASSERT_EQ(
      page.eval("arguments[0].querySelector('li > button').focus(); return true;", json::array({*list})),
      true);
  json row = focused_row();
  ASSERT_TRUE(row.is_object()) << page.why();
  EXPECT_EQ(row["place"], 1);
  EXPECT_EQ(row["size"], 2001);
  EXPECT_LT(row["mounted"].get<int>(), 60) << "every row is in the page";
  {
    const auto nodes = tree->page();
    EXPECT_TRUE(unreadable(nodes).empty()) << unreadable(nodes).front();
  }
  ASSERT_TRUE(page.shot("01-history")) << page.why();

  ASSERT_TRUE(page.press({kEnd})) << page.why();
  ASSERT_TRUE(until_place(2001)) << page.why();
  ASSERT_TRUE(page.shot("02-history-end")) << page.why();
  ASSERT_TRUE(page.press({kHome})) << page.why();
  ASSERT_TRUE(until_place(1)) << page.why();
  ASSERT_TRUE(page.press({kArrowDown})) << page.why();
  ASSERT_TRUE(until_place(2)) << page.why();
  ASSERT_TRUE(page.press({kPageDown})) << page.why();
  ASSERT_TRUE(
      page.until("const row = document.activeElement?.closest('li[aria-posinset]');"
                 "return row && Number(row.getAttribute('aria-posinset')) > 4;"))
      << page.why();
  const int place = focused_row()["place"].get<int>();

  // Scrolled far away, the rows there come into the page and the focused one stays.
  ASSERT_EQ(page.eval("document.getElementById('main-content').scrollTop = 80000; return true;"), true);
  EXPECT_TRUE(page.until("return document.querySelector('li[aria-posinset=\"1001\"]') !== null;"))
      << page.why();
  row = focused_row();
  ASSERT_TRUE(row.is_object()) << "the focus left its row";
  EXPECT_EQ(row["place"], place);
  EXPECT_LT(row["mounted"].get<int>(), 60);
  ASSERT_TRUE(page.shot("03-history-scrolled")) << page.why();

  // The patients: 2,000 and the demo's two; "mari" finds a tenth of the seeded and the demo's Maria.
  ASSERT_NO_FATAL_FAILURE(open_from_menu("Pacientes"));
  ASSERT_TRUE(page.until(kSaid, json::array({"2.002 pacientes encontradas."}))) << page.why();
  ASSERT_TRUE(page.type(field("Buscar por nome ou CPF"), "mari")) << page.why();
  ASSERT_TRUE(page.until(kSaid, json::array({"201 pacientes encontradas."}))) << page.why();
  ASSERT_EQ(
      page.eval("document.querySelector('[data-testid=patient-results] li button').focus(); return true;"),
      true);
  ASSERT_TRUE(page.press({kEnd})) << page.why();
  ASSERT_TRUE(until_place(201)) << page.why();
  const json menu_button = page.eval("return document.activeElement.getAttribute('aria-label');");
  ASSERT_TRUE(menu_button.is_string());
  EXPECT_EQ(menu_button.get<std::string>().rfind("Ações de ", 0), 0u) << menu_button.dump();
  ASSERT_TRUE(page.press({kEnter})) << page.why();
  ASSERT_TRUE(page.until("return document.querySelectorAll('[role=menu]').length === 1;")) << page.why();
  ASSERT_TRUE(page.find({"text", "Editar dados"})) << page.why();
  ASSERT_TRUE(page.shot("04-patient-menu")) << page.why();
  ASSERT_TRUE(page.press({kEscape})) << page.why();
  EXPECT_TRUE(
      page.until("return document.querySelector('[role=menu]') === null && "
                 "document.activeElement?.getAttribute('aria-label') === arguments[0];",
                 json::array({menu_button})))
      << page.why();
}

}  // namespace
}  // namespace quillora::testing
