/*
 * Makes each account's records on first use and turns them into the JSON that the account routes
 * answer with. A handler wrapped by with_records gets a reference into the book, so what it
 * changes stays until the account is forgotten. Clinic lookups and lists treat an archived clinic
 * as absent, while equipment is listed with its archived flag. The active clinic is kept as an id
 * rather than a pointer, so adding clinics to the vector cannot leave it dangling.
 */
#include "account_book.hpp"

#include "bulk_seed.hpp"

namespace quillora::fake::demo {
namespace {

nlohmann::json demo_signature() {
  nlohmann::json stroke = nlohmann::json::array();
  // Eleven points in a zigzag, 36 apart in x: i = 0 gives (120, 150), i = 1 gives (156, 110) and i
  // = 10 gives (480, 150).
  for (int i = 0; i <= 10; ++i) stroke.push_back({{"x", 120 + i * 36}, {"y", 150 - (i % 2) * 40}});
  return {{"strokes", {stroke}}};
}

void seed(const Account& account, AccountRecords& records) {
  const std::string now = utc_now_iso();
  // Decided by the flag at the moment of seeding. Any other account keeps a null signature, which
  // holds its onboarding open until one is saved.
  if (account.onboarded) records.signature = demo_signature();
  Clinic clinic;
  clinic.id = random_uuid();
  clinic.label = "Consultório principal";
  clinic.name = "Clínica Quillora Demonstração";
  clinic.address = "Av. Paulista, 1000 - São Paulo, SP";
  clinic.phone = "(11) 3000-0000";
  clinic.email = "contato@clinica.example";
  clinic.report_retention_years = 20;
  // The id has to be copied before the move on the next line, which leaves the local clinic's
  // strings unspecified.
  records.active_clinic_id = clinic.id;
  records.clinics.push_back(std::move(clinic));
  records.patients.push_back({random_uuid(), "Maria Aparecida Souza", "1985-03-12", now, now, "52998224725"});
  records.patients.push_back({random_uuid(), "José da Silva", "1972-11-30", now, now, std::nullopt});
  // The values go by position, so a change in the order of Equipment's members could still compile
  // and mislabel them. Here the serial number is S-0001 and the asset tag is absent.
  records.equipment.push_back(
      {random_uuid(), "Samsung", "HS40", "S-0001", std::nullopt, "80047300001", false});
  records.balance_cents = kStartingBalanceCents;
  // The opening credit is the whole balance, so the amount and the balance after it are equal.
  // Both read records.balance_cents, which must be set first.
  records.ledger.push_back({{"id", random_uuid()},
                            {"kind", "credit"},
                            {"amount_cents", records.balance_cents},
                            {"balance_cents", records.balance_cents},
                            {"description", "Crédito inicial de demonstração"},
                            {"created_at", now}});
}

}  // namespace

// try_emplace adds an empty entry only for a new id, so seeding happens once per account, and
// again only after forget. Map nodes do not move, so the reference outlasts the adding of other
// accounts, but not the forgetting of this one.
AccountRecords& AccountBook::of(const Account& account) {
  auto [it, inserted] = by_account_.try_emplace(account.id);
  if (inserted) {
    seed(account, it->second);
    // These append after the demo's own records and leave active_clinic_id alone, so the demo's
    // clinic stays first and active.
    seed_patients(it->second, seeded_.patients);
    seed_clinics(it->second, seeded_.clinics);
  }
  return it->second;
}

// An absent value keeps its key in the answer, as null; an empty string stays an empty string.
nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

bool is_iso_date(const std::string& text) {
  // The length is tested first, which keeps the fixed positions used here and below in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  // The digits are already checked, so stoi has nothing to throw on: "2024-05-17" gives month 5
  // and day 17. The day is held to 31 whatever the month.
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The pointer leads into records.clinics, so a push_back there can invalidate it.
Clinic* find_clinic(AccountRecords& records, const std::string& id) {
  for (auto& clinic : records.clinics)
    if (clinic.id == id && !clinic.archived) return &clinic;
  return nullptr;
}

Clinic& active_clinic(AccountRecords& records) {
  if (Clinic* active = find_clinic(records, records.active_clinic_id)) return *active;
  // Archiving never leaves an account without a clinic, so this is the first visible one.
  for (auto& clinic : records.clinics)
    if (!clinic.archived) return clinic;
  // Reached only if no clinic is visible. front() needs a clinic in the vector, and seed puts one
  // there before a handler sees the records.
  return records.clinics.front();
}

nlohmann::json clinic_json(const AccountRecords& records, const Clinic& clinic) {
  return {{"id", clinic.id},
          {"label", clinic.label},
          {"is_active", clinic.id == records.active_clinic_id},
          {"name", clinic.name},
          {"address", clinic.address},
          {"phone", clinic.phone},
          {"whatsapp", or_null(clinic.whatsapp)},
          {"email", or_null(clinic.email)},
          {"website", or_null(clinic.website)},
          {"cnpj", or_null(clinic.cnpj)},
          {"has_logo", clinic.logo.has_value()},
          {"report_retention_years", clinic.report_retention_years}};
}

nlohmann::json clinics_json(const AccountRecords& records) {
  nlohmann::json list = nlohmann::json::array();
  // Starting from an array makes an account with no visible clinic answer [] rather than null.
  // archive_clinic also uses the length of this list as its count of visible clinics.
  for (const auto& clinic : records.clinics)
    if (!clinic.archived) list.push_back(clinic_json(records, clinic));
  return list;
}

nlohmann::json patient_json(const Patient& patient) {
  return {{"id", patient.id},
          {"full_name", patient.full_name},
          {"cpf", or_null(patient.cpf)},
          {"birthdate", patient.birthdate},
          {"created_at", patient.created_at},
          {"updated_at", patient.updated_at}};
}

nlohmann::json equipment_json(const Equipment& equipment) {
  // Gives "Samsung HS40 · S-0001" for the seeded item; without a serial number, or with an empty
  // one, the separator is left out too.
  std::string display = equipment.manufacturer + " " + equipment.model;
  if (equipment.serial_number && !equipment.serial_number->empty())
    display += " · " + *equipment.serial_number;
  return {{"id", equipment.id},
          {"manufacturer", equipment.manufacturer},
          {"model", equipment.model},
          {"serial_number", or_null(equipment.serial_number)},
          {"asset_tag", or_null(equipment.asset_tag)},
          {"anvisa_registration", or_null(equipment.anvisa_registration)},
          {"archived", equipment.archived},
          {"display_name", display}};
}

nlohmann::json profile_json(const Account& account, AccountRecords& records) {
  nlohmann::json equipment = nlohmann::json::array();
  for (const auto& item : records.equipment) equipment.push_back(equipment_json(item));
  // reports_affordable is a whole-number division: 15000 / 1490 gives 10, with 100 cents left
  // over. The figures for this month are constants, not sums over the ledger.
  const nlohmann::json summary = {{"plan_code", "pay_per_report"},
                                  {"plan_name", "Por laudo"},
                                  {"monthly_cents", 0},
                                  {"balance_cents", records.balance_cents},
                                  {"next_report_cents", kReportPriceCents},
                                  {"reports_this_month", 0},
                                  {"spent_this_month_cents", 0},
                                  {"reports_affordable", records.balance_cents / kReportPriceCents},
                                  {"tiers",
                                   {{{"min_qty", 1}, {"unit_price_cents", kReportPriceCents}},
                                    {{"min_qty", 100}, {"unit_price_cents", 400}}}}};
  return {{"user", user_json(account)},
          {"phone_e164", or_null(account.phone_e164)},
          {"needs_onboarding", !account.onboarded},
          {"signature_configured", !records.signature.is_null()},
          {"clinic", clinic_json(records, active_clinic(records))},
          {"clinics", clinics_json(records)},
          {"account", summary},
          {"equipment", equipment},
          {"reference_preferences", records.reference_preferences}};
}

// The rest keeps its leading slash: after "/me/clinics/", "7/logo" gives id "7" and rest "/logo",
// while "7" alone gives an empty rest. A path without the prefix gives two empty strings.
PathTail path_tail(const std::string& path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return {};
  const std::string rest = path.substr(prefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return {rest, ""};
  return {rest.substr(0, slash), rest.substr(slash)};
}

Handler with_records(std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book,
                     BookHandler handler) {
  // The closure shares ownership of the book, so the book lives as long as the route. The records
  // are looked up on each call, so an account's first such request is what seeds them.
  return authorized(std::move(state), [book = std::move(book), handler = std::move(handler)](
                                          DemoState& s, Account& account, const Request& request) {
    return handler(s, account, book->of(account), request);
  });
}

}  // namespace quillora::fake::demo
