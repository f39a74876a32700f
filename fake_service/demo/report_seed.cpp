// The history a new demo account starts with: one obstetric report issued from the form
// for the account's first patient, whose revision reopens it for rectification.
#include "bulk_seed.hpp"
#include "report_book.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

// Gives an account its desk, filling it with starting reports the first time it is asked for.
// ReportBook::desk hands the new desk to seed_reports and then appends the record that form_report
// builds from the account's first patient. form_report reads patients.front(), so its caller must
// first check that the list is not empty. The 28 weeks and 2 days stand in the extracted values,
// the context and the conclusion text, and all three have to change together.
IssuedRecord form_report(const AccountRecords& records) {
  const Patient& patient = records.patients.front();
  const std::string issued_at = utc_now_iso();
  const std::string exam_date = utc_today_iso();
  json extracted = {{"exam_date_iso_extracted", exam_date},
                    {"dating_source", "informed"},
                    {"ga_weeks_extracted", 28},
                    {"ga_days_extracted", 2},
                    {"numero_fetos", 1},
                    {"bcf", 142},
                    {"atividade_cardiaca_status", "present"},
                    {"movimentos_fetais", "Presentes"},
                    {"tonus_fetal", "Presentes"},
                    {"bpd", 71.5},
                    {"hc", 262.0},
                    {"ac", 238.4},
                    {"fl", 53.1},
                    {"placenta_posicao", "anterior"},
                    {"placenta_status", "normal"},
                    {"mbv_mm", 52.0},
                    {"liquido_amniotico_status", "normal"},
                    {"cordao_status", "normal"},
                    {"patient_name_extracted", patient.full_name},
                    {"patient_birthdate_iso_extracted", patient.birthdate}};
  json context = {{"report_kind", "obstetrico2_tri"},
                  {"patient_id", patient.id},
                  {"patient_name", patient.full_name},
                  {"patient_birthdate_iso", patient.birthdate},
                  {"exam_date_iso", exam_date},
                  {"ga_weeks", 28},
                  {"ga_days", 2},
                  {"technical",
                   {{"indication", "growth_and_vitality"},
                    {"indication_other", nullptr},
                    {"route", {"transabdominal"}},
                    {"transducer", {"convexo"}}}},
                  {"references", {{"biometry", "who2017"}, {"efw", "hadlock1991_equation"}}},
                  {"physician_findings", json::array()}};
  // The CPF is optional: without one, both keys are left out rather than set to null. This has to
  // happen before the two JSON objects are moved into the report below.
  if (patient.cpf) {
    extracted["patient_cpf_extracted"] = *patient.cpf;
    context["patient_cpf"] = *patient.cpf;
  }
  IssuedRecord report;
  report.id = random_uuid();
  report.emission_id = random_uuid();
  report.report_kind = "obstetrico2_tri";
  report.context = std::move(context);
  report.extracted = std::move(extracted);
  report.conclusion_override =
      "Gestação tópica, feto único, vivo, com biometria compatível com 28 semanas e 2 dias.";
  report.charged_cents = kReportPriceCents;
  report.created_at = issued_at;
  // Made last because report_pdf_of takes the record itself, so the context, extracted values and
  // conclusion must already be in it.
  report.pdf = report_pdf_of(report);
  return report;
}

}  // namespace

Desk& ReportBook::desk(const Account& account) {
  auto [it, inserted] = desks.try_emplace(account.id);
  // Only a newly inserted desk is seeded, so later calls do not add the reports again. Without
  // accounts the desk starts empty.
  if (inserted && accounts) {
    const AccountRecords& records = accounts->of(account);
    seed_reports(it->second, records, accounts->seeded().reports);
    if (!records.patients.empty()) it->second.reports.push_back(form_report(records));
  }
  return it->second;
}

}  // namespace quillora::fake::demo
