/*
 * Fills an account with as many made-up patients, clinics and reports as asked, working out their
 * fields from the loop index so that runs differ only in ids and dates. Patients and clinics are
 * appended to the account's records. Reports go to a Desk but take their patients from those
 * records, so patients have to be seeded first; without them no report is made.
 */
#include "bulk_seed.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

// Maria and Mariana are the two names in twenty that hold "mari", which gives the tenth that the
// header states. Editing this list changes that share.
constexpr std::array<std::string_view, 20> kFirstNames = {
    "Ana",      "Beatriz", "Camila",  "Daniela", "Eduarda", "Fernanda", "Gabriela",
    "Helena",   "Isabela", "Juliana", "Larissa", "Maria",   "Natália",  "Olívia",
    "Patrícia", "Rafaela", "Sofia",   "Tatiana", "Mariana", "Vitória"};
constexpr std::array<std::string_view, 10> kSurnames = {"Almeida",  "Barbosa", "Cardoso", "Dias",  "Esteves",
                                                        "Ferreira", "Gomes",   "Lopes",   "Nunes", "Pereira"};

// The date `days` before today, as "2024-05-17".
std::string days_ago(std::size_t days) {
  using namespace std::chrono;
  // floor drops the time of day, and system_clock counts in UTC, so the date turns at midnight
  // UTC.
  const auto day = floor<std::chrono::days>(system_clock::now()) - std::chrono::days(days);
  const year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

void seed_patients(AccountRecords& records, std::size_t count) {
  const std::string now = utc_now_iso();
  for (std::size_t i = 0; i < count; ++i) {
    // The surname moves on every 20 patients and the pairs repeat after 200, so the number keeps
    // names distinct: i = 0 gives "Ana Almeida 1" and i = 20 gives "Ana Barbosa 21".
    const std::string name = std::string(kFirstNames[i % kFirstNames.size()]) + " " +
                             std::string(kSurnames[(i / kFirstNames.size()) % kSurnames.size()]) + " " +
                             std::to_string(i + 1);
    // Months stay within 01 to 09 and days within 10 to 19, so the padding and the date hold for
    // every i: i = 57 gives "1957-04-17".
    const std::string birthdate =
        "19" + std::to_string(50 + i % 50) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
    records.patients.push_back({random_uuid(), name, birthdate, now, now, std::nullopt});
  }
}

void seed_clinics(AccountRecords& records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Clinic clinic;
    clinic.id = random_uuid();
    clinic.label = "Unidade " + std::to_string(i + 1);
    clinic.name = "Clínica " + std::string(kSurnames[i % kSurnames.size()]) + " " + std::to_string(i + 1);
    clinic.address = "Rua " + std::to_string(i + 1) + " - São Paulo, SP";
    clinic.phone = "(11) 3000-0000";
    // Eleven digits, starting at 11910000000 for i = 0.
    clinic.whatsapp = "119" + std::to_string(10000000 + i);
    records.clinics.push_back(std::move(clinic));
  }
}

void seed_reports(Desk& desk, const AccountRecords& records, std::size_t count) {
  if (records.patients.empty()) return;
  desk.reports.reserve(desk.reports.size() + count);
  // Counts down so that the oldest report is pushed first. With count = 40, i = 40 is dated 3 days
  // ago and i = 1 yesterday, about twenty to a day.
  for (std::size_t i = count; i > 0; --i) {
    const Patient& patient = records.patients[i % records.patients.size()];
    const std::string day = days_ago(1 + i / 20);
    IssuedRecord report;
    report.id = random_uuid();
    report.emission_id = random_uuid();
    report.report_kind = "obstetrico2_tri";
    // Gestational age runs from 20 to 37 weeks and 0 to 6 days: i = 40 gives 24 weeks and 5 days.
    report.context = {{"report_kind", report.report_kind},
                      {"patient_id", patient.id},
                      {"patient_name", patient.full_name},
                      {"patient_birthdate_iso", patient.birthdate},
                      {"exam_date_iso", day},
                      {"ga_weeks", 20 + static_cast<int>(i % 18)},
                      {"ga_days", static_cast<int>(i % 7)}};
    report.extracted = json::object();
    // Only the report carries this charge; the account's balance and ledger are not touched.
    report.charged_cents = kReportPriceCents;
    report.created_at = day + "T12:00:00Z";
    report.month_sequence = static_cast<int>(1 + i % 400);
    desk.reports.push_back(std::move(report));
  }
}

}  // namespace quillora::fake::demo
