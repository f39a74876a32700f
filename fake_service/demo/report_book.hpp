// The demo service's report road: issued reports, extraction proofs,
// templates and training samples. Reached only from handlers wrapped in authorized(), so
// DemoState::mutex guards it as well.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account_book.hpp"
#include "demo_state.hpp"

namespace quillora::fake::demo {

inline constexpr std::string_view kRulesetVersion = "demo-2026.09";

struct IssuedRecord {
  std::string id;
  std::string emission_id;
  std::string request_body;  // the generation body, to tell a replay from a conflict
  std::string report_kind;
  nlohmann::json context, extracted;
  std::optional<std::string> conclusion_override, supersedes, rectification;
  std::int64_t charged_cents = 0;
  std::string created_at;
  int month_sequence = 1;
  std::string pdf;
};

struct TemplateRecord {
  std::string id;
  int revision = 1;
  std::string name, report_kind, body, updated_at;
};

// A sample waits in the queue, is analysed, then settles on its outcome as the clock moves.
struct SampleRecord {
  std::string id, report_kind, file_name, mime_type, bytes, status, summary;
  std::string outcome;  // the status it settles on: "incorporated" or "failed"
  Clock::time_point queued_at;
};

struct TrainingRecord {
  std::string id;
  int revision = 0;
  std::vector<std::string> sample_ids;
};

struct Desk {
  std::vector<IssuedRecord> reports;             // oldest first
  std::map<std::string, nlohmann::json> proofs;  // extraction proof -> what was extracted
  std::vector<TemplateRecord> templates;
  std::map<std::string, TrainingRecord> training;  // by report kind
  std::map<std::string, SampleRecord> samples;     // by id
};

struct ReportBook {
  std::shared_ptr<AccountBook> accounts;  // the patients and clinic a new desk's history is made for
  std::map<std::string, Desk> desks;      // by account id
  // The account's desk; a new one starts with a report issued from the form, so that a
  // rectification of the form can be shown right away.
  Desk& desk(const Account& account);
};

// ---- what the demo service knows about reports ---------------------------------------

bool is_report_kind(std::string_view text);  // [a-z0-9_]{1,80}
std::string report_title(std::string_view report_kind);
// Values as if read from the worksheet of that kind of exam; the exam date is today.
nlohmann::json sample_extraction(std::string_view report_kind, const nlohmann::json& context);
nlohmann::json derived_values(std::string_view report_kind, const nlohmann::json& extracted);
// What the check of a review knows beyond its values.
struct ReviewFacts {
  const Clinic* clinic = nullptr;  // the clinic the review names, when it is one of the account's
  bool signature_configured = false;
};
ReviewFacts review_facts(AccountRecords& records, const nlohmann::json& body);
nlohmann::json validation_issues(const nlohmann::json& context, const nlohmann::json& extracted,
                                 std::optional<std::string_view> conclusion, const ReviewFacts& facts);
// "ready" once there is something to calculate from, or nothing to calculate.
nlohmann::json calculation_status(std::string_view report_kind, const nlohmann::json& context,
                                  const nlohmann::json& extracted, bool derived_any);
// The issued report's PDF: one page, or `page_count` (the report's lines again on each further one).
std::string report_pdf_of(const IssuedRecord& report, int page_count = 1);
std::string measurements_text(const nlohmann::json& extracted);
std::string conclusion_text(std::string_view report_kind, std::string_view draft,
                            const nlohmann::json& extracted);
std::optional<std::string> ga_display(const nlohmann::json& context, const nlohmann::json& extracted);
std::string patient_name(const nlohmann::json& context, const nlohmann::json& extracted);

std::optional<std::string> text_member(const nlohmann::json& object, std::string_view key);
bool is_uuid_text(std::string_view text);

// ---- route areas, registered by add_report_routes ------------------------------------

void add_template_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<ReportBook> book);
void add_training_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<ReportBook> book);

}  // namespace quillora::fake::demo
