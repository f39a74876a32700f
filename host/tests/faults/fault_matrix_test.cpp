// The fault matrix, host side: every row of fault_matrix.json (which the page's test reads
// too) runs its command through the dispatcher against the demo service with the row's fault,
// and checks the host's answer, what reached the service, the session, the charges in the
// doctor's ledger and whether the emission id may be used again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "faults/fault_world.hpp"

namespace quillora::testing {
namespace {

// One row; printed by its name, so that the test's name says which row it is.
struct MatrixRow {
  Json value;
};
void PrintTo(const MatrixRow& row, std::ostream* out) { *out << row.value["name"].get<std::string>(); }

std::vector<MatrixRow> matrix_rows() {
  std::ifstream in(QUILLORA_FAULT_MATRIX_FILE);
  const Json table = Json::parse(in, nullptr, false);
  if (table.is_discarded() || !table.contains("rows")) {
    std::fprintf(stderr, "%s is not the fault matrix\n", QUILLORA_FAULT_MATRIX_FILE);
    std::abort();
  }
  std::vector<MatrixRow> rows;
  for (const auto& row : table["rows"]) rows.push_back({row});
  return rows;
}

// The members of `expected` as they stand in `actual`.
bool members_match(const Json& actual, const Json& expected) {
  for (const auto& [key, value] : expected.items()) {
    if (!actual.contains(key) || actual[key] != value) return false;
  }
  return true;
}

class FaultMatrix : public ::testing::TestWithParam<MatrixRow> {};

TEST_P(FaultMatrix, Row) {
  const Json& row = GetParam().value;
  SCOPED_TRACE(row.value("about", ""));
  const Json host = row["host"];
  const Json service = row.value("service", Json::object());
  const std::string store = row["fault"].value("store", "memory");
  if (store == "locked" && !std::getenv("QUILLORA_TEST_LOCKABLE_BUS")) GTEST_SKIP() << "no lockable keyring";

  FaultWorld world(row);
  ASSERT_NO_FATAL_FAILURE(world.open());
  const RowAnswer answer = world.run();

  EXPECT_EQ(answer.ok, host["ok"].get<bool>()) << answer.answer.dump();
  if (host.value("compare", "") == "members") {
    EXPECT_TRUE(members_match(answer.answer, host["answer"])) << answer.answer.dump().substr(0, 200);
  } else {
    EXPECT_EQ(answer.answer, host["answer"]);
  }
  if (host.contains("events")) {
    EXPECT_EQ(Json(answer.events), host["events"]);
  }

  // Nothing is retried behind the page's back: only a 401 is sent once more.
  if (service.contains("requests")) {
    EXPECT_EQ(world.requests(), service["requests"].get<std::size_t>());
  }
  if (service.contains("refreshes")) {
    EXPECT_EQ(world.refreshes(), service["refreshes"].get<std::size_t>());
  }
  if (service.value("session", "") == "cleared") {
    EXPECT_TRUE(world.session_cleared());
  }
  if (service.value("session", "") == "kept") {
    EXPECT_TRUE(world.has_session());
  }
  if (service.contains("charges")) {
    EXPECT_EQ(world.charges(), service["charges"].get<long>());
  }

  if (!service.contains("retry")) return;
  // "Gerar PDF" once more with the emission id the page kept, after an edit where the row says so.
  const Json retry = service["retry"];
  const RowAnswer again = world.retry(retry.value("edited", false));
  if (retry.value("same_refusal", false)) {
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.answer, answer.answer) << "the id stays used: only a new one can issue";
    return;
  }
  if (retry.contains("answer")) {
    // Other data under an id the service has issued with: refused, not issued again.
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.answer, retry["answer"]);
  } else {
    EXPECT_TRUE(again.ok) << again.answer.dump();
  }
  if (retry.contains("charged_cents")) {
    // What that request itself charged: nothing when it only answered the report issued before.
    EXPECT_EQ(again.answer.value("chargedCents", Json()), retry["charged_cents"]);
  }
  EXPECT_EQ(world.charges(), retry["charges"].get<long>()) << "one review, one charge";
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, ::testing::ValuesIn(matrix_rows()),
                         [](const ::testing::TestParamInfo<MatrixRow>& info) {
                           return info.param.value["name"].get<std::string>();
                         });

}  // namespace
}  // namespace quillora::testing
