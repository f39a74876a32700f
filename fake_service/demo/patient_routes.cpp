// Patients of the demo account: search, create, update, delete, and the settling of a
// reviewed report's patient.
#include <algorithm>

#include "account_book.hpp"

namespace quillora::fake::demo {
namespace {

constexpr std::string_view kPatients = "/me/patients/";
// As a report's patient_id this means that no stored patient is named, which sends resolve_review
// on to matching by CPF, name and birth date.
constexpr std::string_view kNilUuid = "00000000-0000-0000-0000-000000000000";

// Only A to Z change. The bytes of accented letters pass through, so "É" and "é" remain different
// in searches and name matches.
std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of one form-encoded parameter of the query, "" when it is not there.
std::string query_value(const std::string& query, std::string_view name) {
  std::size_t at = 0;
  while (at <= query.size()) {
    // The last pair has no '&', so npos is clamped to the query's size. For "a=1&q=x" the pairs
    // end at 3 and 7; then at becomes 8, past the size of 7, and the loop stops.
    const std::size_t end = std::min(query.find('&', at), query.size());
    const std::string_view pair(query.data() + at, end - at);
    // Requiring '=' right after the name keeps "q" from matching "qx=1". The first match wins.
    if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=') {
      std::string value;
      for (std::size_t i = name.size() + 1; i < pair.size(); ++i) {
        if (pair[i] == '+') {
          // An escape needs two hex digits inside this pair; otherwise the '%' is kept as an
          // ordinary character. "%41" gives 4 * 16 + 1 = 65, the letter A.
          value += ' ';
        } else if (pair[i] == '%' && i + 2 < pair.size() && hex_value(pair[i + 1]) >= 0 &&
                   hex_value(pair[i + 2]) >= 0) {
          value += static_cast<char>(hex_value(pair[i + 1]) * 16 + hex_value(pair[i + 2]));
          i += 2;
        } else {
          value += pair[i];
        }
      }
      return value;
    }
    at = end + 1;
  }
  return "";
}

Reply patient_not_found() { return error_reply(404, "patient_not_found", "Paciente não encontrado."); }

// The pointer leads into the vector, so adding or erasing a patient can invalidate it.
Patient* find_patient(AccountRecords& records, const std::string& id) {
  for (auto& patient : records.patients)
    if (patient.id == id) return &patient;
  return nullptr;
}

// A CPF is kept and compared by its 11 digits, whether it came masked (the patients screen
// sends "111.444.777-35") or bare (the review sends "11144477735"); any other text stays as it is.
std::string cpf_digits(const std::string& text) {
  // The number of digits is not checked. Text made only of separators gives "", which read_patient
  // then treats as no CPF.
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c != '.' && c != '-' && c != ' ') {
      return text;
    }
  }
  return digits;
}

// The fields of a patient body, checked as the service would.
struct PatientFields {
  std::string full_name, birthdate;
  std::optional<std::string> cpf;
};
// Returns the refusal, or nullopt with out filled. The out parameter is written only after all
// checks have passed.
std::optional<Reply> read_patient(const Request& request, PatientFields& out) {
  const auto body = json_object(request);
  const auto name = body ? string_member(*body, "full_name") : std::nullopt;
  const auto birthdate = body ? string_member(*body, "birthdate_iso") : std::nullopt;
  // Without a valid body both name and birthdate are nullopt, so the condition is settled before
  // *body is read.
  if (!name || !birthdate || !optional_strings(*body, {"cpf"})) return invalid_request();
  if (name->empty()) return error_reply(422, "invalid_patient", "Informe o nome do paciente.");
  if (!is_iso_date(*birthdate)) return error_reply(422, "invalid_birthdate", "Data de nascimento inválida.");
  out = {*name, *birthdate, string_member(*body, "cpf")};
  if (out.cpf) out.cpf = cpf_digits(*out.cpf);
  // An empty CPF becomes an absent one, so patients without a CPF do not count as duplicates of
  // each other.
  if (out.cpf && out.cpf->empty()) out.cpf.reset();
  return std::nullopt;
}

// except_id lets an update keep the patient's own CPF without conflicting with itself.
bool cpf_taken(const AccountRecords& records, const std::optional<std::string>& cpf,
               const std::string& except_id) {
  if (!cpf) return false;
  return std::any_of(records.patients.begin(), records.patients.end(),
                     [&](const Patient& p) { return p.cpf == cpf && p.id != except_id; });
}
Reply cpf_conflict() { return error_reply(409, "patient_duplicate", "Já existe um paciente com este CPF."); }

Reply search(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const std::string needle = lower_ascii(query_value(request.query, "q"));
  // The query is tried as a CPF too: "111.444" becomes "111444", which is found inside
  // "11144477735". A query of only separators leaves nothing here, and the emptiness test below
  // matters because an empty string is found in every CPF.
  const std::string cpf_needle = cpf_digits(needle);
  nlohmann::json found = nlohmann::json::array();
  for (const auto& patient : records.patients) {
    const bool matches =
        needle.empty() || lower_ascii(patient.full_name).find(needle) != std::string::npos ||
        (patient.cpf && !cpf_needle.empty() && patient.cpf->find(cpf_needle) != std::string::npos);
    if (matches) found.push_back(patient_json(patient));
  }
  return json_reply(200, {{"patients", found}});
}

Reply create(DemoState&, Account&, AccountRecords& records, const Request& request) {
  PatientFields fields;
  if (auto refused = read_patient(request, fields)) return *refused;
  if (cpf_taken(records, fields.cpf, "")) return cpf_conflict();
  const std::string now = utc_now_iso();
  // One reading of the clock serves both time fields, so they are equal in a new record.
  records.patients.push_back({random_uuid(), fields.full_name, fields.birthdate, now, now, fields.cpf});
  return json_reply(201, patient_json(records.patients.back()));
}

Reply update(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kPatients);
  Patient* patient = tail.rest.empty() ? find_patient(records, tail.id) : nullptr;
  // The id is settled before the body is read, so an unknown patient gets 404 even with a
  // malformed body.
  if (!patient) return patient_not_found();
  PatientFields fields;
  if (auto refused = read_patient(request, fields)) return *refused;
  if (cpf_taken(records, fields.cpf, patient->id)) return cpf_conflict();
  patient->full_name = fields.full_name;
  patient->birthdate = fields.birthdate;
  // The update replaces the CPF as well: a body without one clears the stored value.
  patient->cpf = fields.cpf;
  patient->updated_at = utc_now_iso();
  return json_reply(200, patient_json(*patient));
}

Reply remove(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kPatients);
  const auto it = std::find_if(records.patients.begin(), records.patients.end(),
                               [&](const Patient& p) { return tail.rest.empty() && p.id == tail.id; });
  if (it == records.patients.end()) return patient_not_found();
  records.patients.erase(it);
  // The id comes from the path, because the erase has already destroyed the patient's record.
  return json_reply(200, {{"id", tail.id}, {"deleted", true}});
}

// The stored patient when the report names one; else the one with this CPF; else the one with
// this name and birth date (several: the physician must give the CPF); else a new one.
Reply resolve_review(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto body = json_object(request);
  const auto patient_id = body ? string_member(*body, "patient_id") : std::nullopt;
  const auto report_kind = body ? string_member(*body, "report_kind") : std::nullopt;
  // report_kind must be a string but has no part in choosing the patient. The extraction proof is
  // not examined either, only handed back with the answer.
  if (!patient_id || !report_kind || !optional_strings(*body, {"extraction_proof"})) return invalid_request();
  const nlohmann::json proof = or_null(string_member(*body, "extraction_proof"));
  auto answer = [&](const Patient& patient) {
    return json_reply(200, {{"patient", patient_json(patient)}, {"extraction_proof", proof}});
  };
  // A named patient is answered as stored, without reading the name or birth date in the body. An
  // unknown id is refused and never leads to a new patient.
  if (*patient_id != kNilUuid) {
    if (Patient* stored = find_patient(records, *patient_id)) return answer(*stored);
    return patient_not_found();
  }
  PatientFields fields;
  if (auto refused = read_patient(request, fields)) return *refused;
  if (fields.cpf) {
    // A matching CPF decides alone, even when the name or birth date differs. Without a match the
    // search goes on by name, as the stored patient may have no CPF yet.
    for (const auto& patient : records.patients)
      if (patient.cpf == fields.cpf) return answer(patient);
  }
  // These pointers stay valid because nothing is added to the list until the last use of them is
  // past.
  std::vector<const Patient*> same;
  for (const auto& patient : records.patients)
    if (lower_ascii(patient.full_name) == lower_ascii(fields.full_name) &&
        patient.birthdate == fields.birthdate)
      same.push_back(&patient);
  if (same.size() > 1)
    return error_reply(409, "patient_identity_ambiguous",
                       "Há mais de um paciente com este nome e data de nascimento. Informe o CPF.");
  // A shared CPF would have been answered above, so when both sides have one here they must
  // differ, and the two may be different people.
  if (same.size() == 1 && fields.cpf && same[0]->cpf)
    return error_reply(
        409, "patient_identity_ambiguous",
        "Já existe um paciente com este nome e data de nascimento e outro CPF. Confira o CPF.");
  // At least one side has no CPF here. The stored patient is returned as it is; nothing from the
  // body is written to it.
  if (same.size() == 1) return answer(*same[0]);
  const std::string now = utc_now_iso();
  // The new patient needs no cpf_taken check, since the loop above found nobody with this CPF. The
  // reply is 200, as for a patient found, not the 201 of create.
  records.patients.push_back({random_uuid(), fields.full_name, fields.birthdate, now, now, fields.cpf});
  return answer(records.patients.back());
}

}  // namespace

void add_patient_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book) {
  server.on("GET", "/me/patients", with_records(state, book, search));
  server.on("POST", "/me/patients", with_records(state, book, create));
  // This path also begins with kPatients, but the prefix routes below take only PUT and DELETE, so
  // the POST does not collide with them.
  server.on("POST", "/me/patients/resolve-review", with_records(state, book, resolve_review));
  server.on_prefix("PUT", std::string(kPatients), with_records(state, book, update));
  server.on_prefix("DELETE", std::string(kPatients), with_records(state, book, remove));
}

}  // namespace quillora::fake::demo
