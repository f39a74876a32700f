// The signed-in doctor's own records in the demo service: signature, reference preferences,
// clinics (one active) with their logos, patients, equipment and the ledger. Kept beside
// DemoState, one entry per account, and guarded by DemoState::mutex like everything else.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "demo_state.hpp"

namespace quillora::fake::demo {

// The records each account holds beyond the demo's handful.
struct SeededRecords {
  std::size_t reports = 0, patients = 0, clinics = 0;
};

struct ClinicLogo {
  std::string bytes;
  std::string content_type;
};

struct Clinic {
  std::string id, label, name, address, phone;
  std::optional<std::string> whatsapp, email, website, cnpj;
  int report_retention_years = 20;
  bool archived = false;
  std::optional<ClinicLogo> logo;
};

struct Patient {
  std::string id, full_name, birthdate, created_at, updated_at;
  std::optional<std::string> cpf;
};

struct Equipment {
  std::string id, manufacturer, model;
  std::optional<std::string> serial_number, asset_tag, anvisa_registration;
  bool archived = false;
};

struct AccountRecords {
  nlohmann::json signature;  // the drawing, or null
  std::map<std::string, std::string> reference_preferences;
  std::vector<Clinic> clinics;  // archived ones stay, hidden
  std::string active_clinic_id;
  std::vector<Patient> patients;
  std::vector<Equipment> equipment;
  nlohmann::json ledger = nlohmann::json::array();
  long balance_cents = 0;
};

class AccountBook {
 public:
  // `seeded`: how many patients, clinics and reports a new account holds beyond the demo's own.
  explicit AccountBook(SeededRecords seeded = {}) : seeded_(seeded) {}
  const SeededRecords& seeded() const { return seeded_; }
  // The account's records, made with demo content the first time they are asked for.
  AccountRecords& of(const Account& account);
  void forget(const std::string& account_id) { by_account_.erase(account_id); }

 private:
  SeededRecords seeded_;
  std::map<std::string, AccountRecords> by_account_;
};

// What one report costs in the demo; the starting credit pays for ten.
inline constexpr long kReportPriceCents = 1490;
inline constexpr long kStartingBalanceCents = 15000;

inline constexpr std::size_t kMaxLogoBytes = 2 * 1024 * 1024;

nlohmann::json or_null(const std::optional<std::string>& value);
bool is_iso_date(const std::string& text);

Clinic* find_clinic(AccountRecords& records, const std::string& id);  // archived ones not found
Clinic& active_clinic(AccountRecords& records);
nlohmann::json clinic_json(const AccountRecords& records, const Clinic& clinic);
nlohmann::json clinics_json(const AccountRecords& records);
nlohmann::json patient_json(const Patient& patient);
nlohmann::json equipment_json(const Equipment& equipment);
// The account record answered at "me".
nlohmann::json profile_json(const Account& account, AccountRecords& records);

// The first path segment after `prefix` ("/me/clinics/ID/activate" -> "ID"), and what follows.
struct PathTail {
  std::string id, rest;
};
PathTail path_tail(const std::string& path, std::string_view prefix);

using BookHandler = std::function<Reply(DemoState&, Account&, AccountRecords&, const Request&)>;
// `authorized` with the account's records at hand.
Handler with_records(std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book,
                     BookHandler handler);

void add_clinic_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book);
void add_patient_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book);
void add_equipment_routes(Server& server, std::shared_ptr<DemoState> state,
                          std::shared_ptr<AccountBook> book);

}  // namespace quillora::fake::demo
