// Report templates of the demo service: the doctor's own, a few examples, and templates made
// from photos of an example report.
#include <algorithm>

#include "report_book.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

// Lists, creates, imports, replaces and deletes the templates kept in an account's desk, and
// serves a fixed set of examples. Each route is wrapped by with_desk, which goes through
// authorized, looks up the desk in the shared ReportBook and passes it to the handler. create and
// replace read their input through template_body, and templates go out through template_json. A
// template starts at revision 1 and each replacement raises it by one, which is how a stale edit
// is noticed.
constexpr std::string_view kPrefix = "/me/report-templates/";

json template_json(const TemplateRecord& t) {
  return {{"id", t.id},     {"revision", t.revision},    {"name", t.name}, {"report_kind", t.report_kind},
          {"body", t.body}, {"updated_at", t.updated_at}};
}

// Built anew for each request and not stored in the desk. Placeholders such as {{crl}} go out as
// written; nothing here fills them in.
json examples() {
  const TemplateRecord list[] = {
      {"5f1c7a8e-2b4d-4c6e-8f0a-1b3d5e7f9a01", 1, "Obstétrico 1º trimestre (exemplo)", "obstetrico1_tri",
       "Útero gravídico. Saco gestacional tópico, único, com embrião e atividade cardíaca presentes.\n"
       "CCN: {{crl}} mm. Idade gestacional estimada: {{ga_by_crl}}.",
       "2026-01-05T12:00:00Z"},
      {"5f1c7a8e-2b4d-4c6e-8f0a-1b3d5e7f9a02", 1, "Tireoide (exemplo)", "tireoide",
       "Tireoide tópica, de contornos regulares e ecotextura homogênea.\nVolume total: "
       "{{tireoide_volume_total_ml}} mL.",
       "2026-01-05T12:00:00Z"},
  };
  json out = json::array();
  for (const auto& t : list) out.push_back(template_json(t));
  return {{"templates", out}};
}

// name, report_kind and body as texts; nothing when the body is not a template.
std::optional<TemplateRecord> template_body(const Request& request) {
  const auto body = json_object(request);
  if (!body) return std::nullopt;
  const auto name = string_member(*body, "name");
  const auto kind = string_member(*body, "report_kind");
  const auto text = string_member(*body, "body");
  // An empty name is refused, but an empty body text is accepted as long as the member is there.
  if (!name || !kind || !text || name->empty() || !is_report_kind(*kind)) return std::nullopt;
  TemplateRecord t;
  t.name = *name;
  t.report_kind = *kind;
  t.body = *text;
  // -1 stands for no usable revision: the member is missing or is not an integer, as with "3" or
  // 3.0. replace then skips its conflict check, and create overwrites the value anyway.
  if (const auto it = body->find("revision"); it != body->end() && it->is_number_integer())
    t.revision = it->get<int>();
  else
    t.revision = -1;
  return t;
}

Reply create(Desk& desk, const Request& request) {
  auto t = template_body(request);
  if (!t) return error_reply(422, "invalid_template", "Informe nome, tipo de laudo e texto do modelo.");
  t->id = random_uuid();
  t->revision = 1;
  t->updated_at = utc_now_iso();
  desk.templates.push_back(*t);
  return json_reply(201, template_json(*t));
}

Reply replace(Desk& desk, const Request& request) {
  const std::string id = request.path.substr(kPrefix.size());
  const auto it = std::find_if(desk.templates.begin(), desk.templates.end(),
                               [&](const TemplateRecord& t) { return t.id == id; });
  // Looked up before the body is read, so an unknown id gives 404 even when the body is invalid
  // too.
  if (it == desk.templates.end()) return error_reply(404, "template_not_found", "Modelo não encontrado.");
  auto t = template_body(request);
  if (!t) return error_reply(422, "invalid_template", "Informe nome, tipo de laudo e texto do modelo.");
  // A stale revision would overwrite someone's newer edit.
  if (t->revision >= 0 && t->revision != it->revision) {
    // With revision 3 stored, a request carrying 2 ends here, while one carrying 3, or no
    // revision, is applied and stored as 4.
    return error_reply(409, "template_conflict",
                       "Este modelo foi alterado em outro lugar. Recarregue e tente novamente.");
  }
  it->name = t->name;
  it->report_kind = t->report_kind;
  it->body = t->body;
  it->revision += 1;
  it->updated_at = utc_now_iso();
  return json_reply(200, template_json(*it));
}

Reply remove(Desk& desk, const Request& request) {
  const std::string id = request.path.substr(kPrefix.size());
  // The size before and after tells whether anything matched. Deleting takes no revision, so it
  // does not check for newer edits.
  const auto before = desk.templates.size();
  std::erase_if(desk.templates, [&](const TemplateRecord& t) { return t.id == id; });
  if (desk.templates.size() == before)
    return error_reply(404, "template_not_found", "Modelo não encontrado.");
  return json_reply(200, {{"deleted", true}, {"id", id}});
}

// Uses only the number of photos and the report kind; the image bytes are not read. Parts with
// other names are ignored, and a repeated report_kind keeps the last value.
Reply import(Desk& desk, const Request& request) {
  std::size_t photos = 0;
  std::optional<std::string> kind;
  for (const auto& part : request.parts) {
    if (part.name == "image") {
      // Checked inside the loop, so one wrong file type gives 415 even when the count or the kind
      // is wrong as well.
      if (!part.content_type || !part.content_type->starts_with("image/")) {
        return error_reply(415, "unsupported_file", "Envie fotos do laudo de exemplo.");
      }
      ++photos;
    } else if (part.name == "report_kind") {
      kind = part.content;
    }
  }
  if (photos == 0 || photos > 5) return error_reply(400, "invalid_file", "Envie de uma a cinco fotos.");
  if (!kind || !is_report_kind(*kind))
    return error_reply(422, "invalid_report_kind", "Escolha o tipo de laudo do modelo.");
  // Filled by position, so the values must follow the field order of TemplateRecord. Two photos
  // give "Modelo lido de 2 fotos." as the first line of the body.
  TemplateRecord t{random_uuid(),
                   1,
                   "Modelo importado de " + report_title(*kind),
                   *kind,
                   "Modelo lido de " + std::to_string(photos) + (photos == 1 ? " foto" : " fotos") + ".\n" +
                       conclusion_text(*kind, "", json::object()),
                   utc_now_iso()};
  desk.templates.push_back(t);
  return json_reply(201, template_json(t));
}

}  // namespace

void add_template_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<ReportBook> book) {
  const auto with_desk = [&](auto run) {
    // The handler outlives this function, so it holds its own copies of book and run; capturing
    // them by reference would leave them dangling.
    return authorized(state, [book, run](DemoState&, Account& account, const Request& request) {
      return run(book->desk(account), request);
    });
  };
  server.on("GET", "/me/report-templates", with_desk([](Desk& desk, const Request&) {
              json list = json::array();
              for (const auto& t : desk.templates) list.push_back(template_json(t));
              return json_reply(200, {{"templates", list}});
            }));
  server.on("GET", "/me/report-templates/examples",
            with_desk([](Desk&, const Request&) { return json_reply(200, examples()); }));
  server.on("POST", "/me/report-templates",
            with_desk([](Desk& desk, const Request& r) { return create(desk, r); }));
  server.on("POST", "/me/report-templates/import",
            with_desk([](Desk& desk, const Request& r) { return import(desk, r); }));
  server.on_prefix("PUT", std::string(kPrefix),
                   with_desk([](Desk& desk, const Request& r) { return replace(desk, r); }));
  server.on_prefix("DELETE", std::string(kPrefix),
                   with_desk([](Desk& desk, const Request& r) { return remove(desk, r); }));
}

}  // namespace quillora::fake::demo
