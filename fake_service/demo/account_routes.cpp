// The signed-in doctor's own account: the account record and profile, the drawn signature,
// the reference preferences and the ledger. Clinics, patients and equipment have their own
// route files; all of them keep their records in one AccountBook.
#include "account_book.hpp"
#include "routes.hpp"

namespace quillora::fake::demo {
namespace {

// An absent text and an empty one both count as missing.
bool complete(const std::optional<std::string>& text) { return text && !text->empty(); }

// Onboarding ends once the profile names the doctor and a signature is stored.
void update_onboarding(Account& account, const AccountRecords& records) {
  // The flag is only ever raised here, so emptying a name later does not reopen onboarding. Both
  // the profile and the signature routes call this after storing, so the doctor may complete them
  // in either order.
  if (complete(account.full_name) && complete(account.crm) && complete(account.crm_uf) &&
      !records.signature.is_null())
    account.onboarded = true;
}

Reply update_profile(DemoState&, Account& account, AccountRecords& records, const Request& request) {
  const auto body = json_object(request);
  // Types are checked before the first assignment, so a refused body changes nothing.
  if (!body || !optional_strings(*body, {"full_name", "crm", "crm_uf", "rqe", "specialty"}))
    return invalid_request();
  // The old values are not consulted: a client that wants to keep a field has to send it again
  // with the others.
  account.full_name = string_member(*body, "full_name");
  account.crm = string_member(*body, "crm");
  account.crm_uf = string_member(*body, "crm_uf");
  account.rqe = string_member(*body, "rqe");
  account.specialty = string_member(*body, "specialty");
  update_onboarding(account, records);
  return json_reply(200, profile_json(account, records));
}

// One bad stroke refuses the whole drawing. A stroke needs two points or more, so
// [[{"x":1,"y":2},{"x":3,"y":4}]] is accepted as strokes and a single dot is not.
bool valid_drawing(const nlohmann::json& drawing) {
  // find returns end() on a value that is not an object, so this lookup may come before the
  // is_object test.
  const auto strokes = drawing.find("strokes");
  if (!drawing.is_object() || strokes == drawing.end() || !strokes->is_array() || strokes->empty())
    return false;
  for (const auto& stroke : *strokes) {
    if (!stroke.is_array() || stroke.size() < 2) return false;
    for (const auto& point : stroke)
      if (!point.is_object() || !point.contains("x") || !point.contains("y") || !point["x"].is_number() ||
          !point["y"].is_number())
        return false;
  }
  return true;
}

Reply save_signature(DemoState&, Account& account, AccountRecords& records, const Request& request) {
  const auto body = json_object(request);
  // Without a body all three are empty, so the test below stops at the first of them and never
  // dereferences body.
  const auto full_name = body ? string_member(*body, "full_name") : std::nullopt;
  const auto crm = body ? string_member(*body, "crm") : std::nullopt;
  const auto crm_uf = body ? string_member(*body, "crm_uf") : std::nullopt;
  if (!full_name || !crm || !crm_uf || !body->contains("drawing")) return invalid_request();
  if (!valid_drawing((*body)["drawing"]))
    return error_reply(422, "invalid_signature", "Desenhe a assinatura antes de salvar.");
  account.full_name = full_name;
  account.crm = crm;
  account.crm_uf = crm_uf;
  // The drawing is stored as sent, extra keys included, and GET /me/signature answers it
  // unchanged.
  records.signature = (*body)["drawing"];
  update_onboarding(account, records);
  return json_reply(200, profile_json(account, records));
}

Reply update_preferences(DemoState&, Account&, AccountRecords& records, const Request& request) {
  const auto body = json_object(request);
  if (!body) return invalid_request();
  const auto preferences = body->find("preferences");
  if (preferences == body->end() || !preferences->is_object()) return invalid_request();
  // Collected apart and moved in at the end, so one value that is not a string leaves the stored
  // preferences as they were. The new map replaces the old one, and keys the body lacks are
  // dropped.
  std::map<std::string, std::string> stored;
  for (const auto& [key, value] : preferences->items()) {
    if (!value.is_string()) return invalid_request();
    stored[key] = value.get<std::string>();
  }
  records.reference_preferences = std::move(stored);
  return json_reply(200, {{"preferences", records.reference_preferences}});
}

}  // namespace

void add_account_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<AccountBook> book) {
  server.on(
      "GET", "/me",
      with_records(state, book, [](DemoState&, Account& account, AccountRecords& records, const Request&) {
        return json_reply(200, profile_json(account, records));
      }));
  server.on("PUT", "/me", with_records(state, book, update_profile));
  server.on("GET", "/me/signature",
            with_records(state, book, [](DemoState&, Account&, AccountRecords& records, const Request&) {
              // Before a signature is saved this answers 200 with JSON null, not an error.
              return json_reply(200, records.signature);
            }));
  server.on("PUT", "/me/signature", with_records(state, book, save_signature));
  server.on("PUT", "/me/reference-preferences", with_records(state, book, update_preferences));
  server.on("GET", "/me/ledger",
            with_records(state, book, [](DemoState&, Account&, AccountRecords& records, const Request&) {
              return json_reply(200, records.ledger);
            }));
  // Uses authorized directly because with_records would first seed the records of an account that
  // has none yet, and would hold a reference to them while they are erased.
  server.on("DELETE", "/me/account",
            authorized(state, [book](DemoState& s, Account& account, const Request&) {
              const std::string id = account.id;  // `account` dies with the erase below
              // Forgetting an id that has no records does nothing, so an account that never asked
              // for them can be deleted too.
              book->forget(id);
              forget_account(s, id);
              return no_content();
            }));
  // The groups share this one book, so a clinic changed through its own route shows in the next
  // GET /me.
  add_clinic_routes(server, state, book);
  add_patient_routes(server, state, book);
  add_equipment_routes(server, state, book);
}

}  // namespace quillora::fake::demo
