// Clinics of the demo account, one of them active, and the active clinic's logo.
#include "account_book.hpp"

namespace quillora::fake::demo {
namespace {

// The trailing slash keeps "/me/clinics" itself out of the prefix routes and lets path_tail begin
// at the clinic's id.
constexpr std::string_view kClinics = "/me/clinics/";

Reply clinic_not_found() { return error_reply(404, "clinic_not_found", "Clínica não encontrada."); }

// The nine keys of a clinic body; a null text empties the field, a null retention keeps it.
Reply apply_clinic_body(AccountRecords& records, Clinic& clinic, const Request& request) {
  const auto body = json_object(request);
  if (!body ||
      !optional_strings(*body, {"name", "address", "phone", "whatsapp", "email", "website", "cnpj", "label"}))
    return invalid_request();
  const auto retention = body->find("report_retention_years");
  // The last check and the first write: every refusal comes before a field is changed, so a bad
  // body leaves the clinic as it was.
  if (retention != body->end() && !retention->is_null()) {
    if (!retention->is_number_integer()) return invalid_request();
    // Read as long long so that the range is tested before the value is narrowed to int. 20 and
    // 100 are accepted, 19 and 101 are not.
    const auto years = retention->get<long long>();
    if (years < 20 || years > 100)
      return error_reply(422, "invalid_retention", "Informe de 20 a 100 anos de guarda dos laudos.");
    clinic.report_retention_years = static_cast<int>(years);
  }
  // These four are plain strings, so null is stored as an empty text. The four after them are
  // optional and are answered as null again.
  clinic.name = string_member(*body, "name").value_or("");
  clinic.address = string_member(*body, "address").value_or("");
  clinic.phone = string_member(*body, "phone").value_or("");
  clinic.label = string_member(*body, "label").value_or("");
  clinic.whatsapp = string_member(*body, "whatsapp");
  clinic.email = string_member(*body, "email");
  clinic.website = string_member(*body, "website");
  clinic.cnpj = string_member(*body, "cnpj");
  return json_reply(200, clinic_json(records, clinic));
}

Reply create_clinic(DemoState&, Account&, AccountRecords& records, const Request&) {
  Clinic clinic;
  clinic.id = random_uuid();
  // The count includes archived clinics, so archiving one does not bring its number back: two
  // clinics, one of them archived, make the next "Clínica 3".
  clinic.label = "Clínica " + std::to_string(records.clinics.size() + 1);
  clinic.name = "Nova clínica";
  records.clinics.push_back(std::move(clinic));
  // Reads the stored clinic because the local one has been moved from. The new clinic is not made
  // active.
  return json_reply(201, clinic_json(records, records.clinics.back()));
}

Reply activate_clinic(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kClinics);
  // The prefix route receives any POST below "/me/clinics/", so the action has to be checked here.
  if (tail.rest != "/activate") return error_reply(404, "not_found", "Rota desconhecida.");
  // An archived clinic is not found, so it cannot become the active one.
  if (!find_clinic(records, tail.id)) return clinic_not_found();
  records.active_clinic_id = tail.id;
  return json_reply(200, clinics_json(records));
}

Reply archive_clinic(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kClinics);
  // With anything after the id, as in "/me/clinics/7/logo", the request is answered as a clinic
  // not found.
  Clinic* clinic = tail.rest.empty() ? find_clinic(records, tail.id) : nullptr;
  if (!clinic) return clinic_not_found();
  // The clinic found above is visible, so a count of one means it is the last. Refusing here is
  // what lets active_clinic rely on there being a visible clinic.
  if (clinics_json(records).size() == 1)
    return error_reply(409, "last_clinic", "A conta precisa de ao menos uma clínica.");
  clinic->archived = true;
  // The flag must be set first: active_clinic then misses the stored id and falls through to the
  // first visible clinic. The clinic stays in the vector, so the pointer is still good here.
  if (records.active_clinic_id == clinic->id) records.active_clinic_id = active_clinic(records).id;
  return json_reply(200, clinics_json(records));
}

Reply update_clinic_by_id(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kClinics);
  Clinic* clinic = tail.rest.empty() ? find_clinic(records, tail.id) : nullptr;
  if (!clinic) return clinic_not_found();
  return apply_clinic_body(records, *clinic, request);
}

Reply upload_logo(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const Part* logo = nullptr;
  // If several parts are named "logo", the last one is used.
  for (const auto& part : request.parts)
    if (part.name == "logo") logo = &part;
  if (!logo || logo->content.empty()) return invalid_request();
  // A part without a content type gets an empty one and is refused with 415 below.
  const std::string type = logo->content_type.value_or("");
  if (type != "image/png" && type != "image/jpeg" && type != "image/webp")
    return error_reply(415, "unsupported_file", "Use uma logomarca JPEG, PNG ou WebP.");
  // The limit itself is accepted: 2097152 bytes pass, one more does not.
  if (logo->content.size() > kMaxLogoBytes)
    return error_reply(413, "file_too_large", "A logomarca excede 2 MB.");
  // The route carries no id, so the logo goes to whichever clinic is active and replaces the one
  // it had.
  Clinic& clinic = active_clinic(records);
  clinic.logo = ClinicLogo{logo->content, type};
  return json_reply(200, clinic_json(records, clinic));
}

Reply get_logo(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto tail = path_tail(request.path, kClinics);
  // Reading goes by id and works for any visible clinic, while uploading and deleting act on the
  // active one.
  const Clinic* clinic = tail.rest == "/logo" ? find_clinic(records, tail.id) : nullptr;
  if (!clinic) return clinic_not_found();
  if (!clinic->logo) return error_reply(404, "logo_not_found", "A clínica não tem logomarca.");
  // The body is the image's bytes as stored, sent with the content type from the upload rather
  // than as JSON.
  return Reply::text(200, clinic->logo->bytes, clinic->logo->content_type);
}

Reply delete_logo(DemoState&, Account&, AccountRecords& records, const Request&) {
  Clinic& clinic = active_clinic(records);
  // Resetting an absent logo does nothing, so a repeated delete gives the same answer.
  clinic.logo.reset();
  return json_reply(200, clinic_json(records, clinic));
}

}  // namespace

void add_clinic_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book) {
  server.on("GET", "/me/clinics",
            with_records(state, book, [](DemoState&, Account&, AccountRecords& records, const Request&) {
              return json_reply(200, clinics_json(records));
            }));
  server.on("POST", "/me/clinics", with_records(state, book, create_clinic));
  // Each method has one handler for everything below the prefix, so the handlers take the id and
  // the action out of the path themselves.
  server.on_prefix("POST", std::string(kClinics), with_records(state, book, activate_clinic));
  server.on_prefix("DELETE", std::string(kClinics), with_records(state, book, archive_clinic));
  server.on_prefix("PUT", std::string(kClinics), with_records(state, book, update_clinic_by_id));
  server.on_prefix("GET", std::string(kClinics), with_records(state, book, get_logo));
  // Edits the active clinic without naming its id, under the same body rules as PUT by id.
  server.on(
      "PUT", "/me/clinic",
      with_records(state, book, [](DemoState&, Account&, AccountRecords& records, const Request& request) {
        return apply_clinic_body(records, active_clinic(records), request);
      }));
  server.on("POST", "/me/clinic/logo", with_records(state, book, upload_logo));
  server.on("DELETE", "/me/clinic/logo", with_records(state, book, delete_logo));
}

}  // namespace quillora::fake::demo
