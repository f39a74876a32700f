// The report road of the demo service: reading worksheets, review, generation with its
// charge, history, revision and the report builder.
#include <algorithm>

#include "report_book.hpp"
#include "report_pdf.hpp"
#include "routes.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

// A part without a content type is refused. The type is compared as sent, and the bytes are not
// inspected.
bool is_upload_type(const std::optional<std::string>& type) {
  return type && (*type == "image/jpeg" || *type == "image/png" || *type == "application/pdf");
}

// Shared by process_worksheet and recalculate, so the form gets the same shape after a reading and
// after an edit. The derived values are calculated first because the status depends on whether
// there are any.
json review_result(std::string_view kind, const json& context, const json& extracted) {
  const json derived = derived_values(kind, extracted);
  return {{"context", context},
          {"fmf", nullptr},
          {"calculation_status", calculation_status(kind, context, extracted, !derived.empty())},
          {"derived_values", derived},
          {"derivation_ruleset_version", kRulesetVersion}};
}

// {context, extracted} of a review body, or nothing when the body is not one.
std::optional<std::pair<json, json>> review_body(const Request& request) {
  // Checks that extracted is present, but not its type; the functions that read it treat anything
  // but an object as having no values. The pair holds copies, since the parsed body ends with this
  // function.
  auto body = json_object(request);
  if (!body || !body->contains("context") || !body->contains("extracted") ||
      !(*body)["context"].is_object()) {
    return std::nullopt;
  }
  return std::pair{(*body)["context"], (*body)["extracted"]};
}

// Answers an upload with sample values chosen by the report kind in the context part; the images
// are checked and counted, but not read. The values are stored under a new proof and returned with
// it, so that generate can later recognise the reading.
Reply process_worksheet(Desk& desk, const Request& request) {
  std::size_t images = 0;
  const Part* context_part = nullptr;
  for (const auto& part : request.parts) {
    if (part.name == "image") {
      // A bad file is answered at once, before the count is checked. Part names other than "image"
      // and "context" are ignored.
      if (!is_upload_type(part.content_type) || part.content.empty()) {
        return error_reply(415, "unsupported_file", "Envie imagens JPEG ou PNG, ou arquivos PDF.");
      }
      ++images;
    } else if (part.name == "context") {
      // Points into the request's parts, which outlive this function; if several context parts are
      // sent, the last one counts.
      context_part = &part;
    }
  }
  if (images == 0 || images > 5) return error_reply(400, "invalid_file", "Envie de 1 a 5 arquivos do exame.");
  // Parsing with exceptions turned off yields a discarded value on bad JSON. That value, like the
  // null used when no context was sent, is not an object, so the check below answers both as an
  // invalid request.
  const json context = context_part ? json::parse(context_part->content, nullptr, false) : json();
  const auto kind = text_member(context, "report_kind");
  if (!kind || !text_member(context, "patient_id")) return invalid_request();

  const json extracted = sample_extraction(*kind, context);
  const std::string proof = "demo-proof-" + random_token();
  // The proof is kept on the account's desk, so it is recognised only for the account that made
  // the reading.
  desk.proofs[proof] = extracted;
  json notices = json::array();
  // Gives at most one notice, for the first float in key order. For obstetrico1_tri that is crl,
  // because bcf comes earlier but holds the integer 158.
  for (const auto& [key, value] : extracted.items()) {
    if (value.is_number_float()) {
      notices.push_back(
          {{"kind", "rounded"}, {"field", key}, {"message", "Valor arredondado para uma casa decimal."}});
      break;
    }
  }
  json result = review_result(*kind, context, extracted);
  result["extracted"] = extracted;
  result["extraction_proof"] = proof;
  result["extraction_notices"] = notices;
  return json_reply(200, result);
}

// Runs the same checks as generate without issuing or charging, and answers 200 even when the
// report is not ready. The client learns the outcome from "ready" and the issue list.
Reply validate(AccountRecords& records, const Request& request) {
  const auto body = review_body(request);
  if (!body) return invalid_request();
  const auto& [context, extracted] = *body;
  // Parsed a second time because clinic_id and conclusion_override lie outside the pair that
  // review_body returns. The dereference is covered by review_body having parsed the same request.
  const json whole = *json_object(request);
  // The conclusion is passed as a view of a temporary string that lives until the end of this
  // statement, so validation_issues must not keep it.
  const json issues = validation_issues(context, extracted, text_member(whole, "conclusion_override"),
                                        review_facts(records, whole));
  // Warnings leave the report ready; an empty issue list does too.
  const bool ready =
      std::none_of(issues.begin(), issues.end(), [](const json& i) { return i["severity"] == "error"; });
  return json_reply(
      200, {{"ready", ready},
            {"issues", issues},
            {"derived_values", derived_values(text_member(context, "report_kind").value_or(""), extracted)},
            {"derivation_ruleset_version", kRulesetVersion}});
}

// Works from the request alone and leaves the desk as it was. A context without a report kind is
// treated as an empty kind, which needs no gestational age.
Reply recalculate(const Request& request) {
  const auto body = review_body(request);
  if (!body) return invalid_request();
  const auto& [context, extracted] = *body;
  return json_reply(200, review_result(text_member(context, "report_kind").value_or(""), context, extracted));
}

// Tells an absent or null member, which is allowed, from one of the wrong type, which sets ok to
// false. The flag is not set back to true, so one flag can gather the outcome of several calls.
std::optional<std::string> optional_text(const json& body, const char* key, bool& ok) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) ok = false;
  return it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

// `charged`: what this very request charged, none for a copy of an issued report.
Reply pdf_reply(const IssuedRecord& report, std::int64_t balance, std::optional<std::int64_t> charged) {
  // A seeded report's copy is written when asked for, not held.
  Reply reply = Reply::text(200, report.pdf.empty() ? report_pdf_of(report) : report.pdf, "application/pdf");
  reply.headers.emplace_back("x-quillora-report-id", report.id);
  // An absent charge and a charge of 0 differ: a download leaves the header out, while a repeated
  // emission sends 0.
  if (charged) reply.headers.emplace_back("x-quillora-charged-cents", std::to_string(*charged));
  reply.headers.emplace_back("x-quillora-balance-cents", std::to_string(balance));
  return reply;
}

}  // namespace

// Lays out a report as plain lines: date and gestational age, measurements, conclusion, then the
// report's identity, with empty lines between the groups. The id and creation time are printed, so
// both must be set before this is called.
std::string report_pdf_of(const IssuedRecord& report, int page_count) {
  std::vector<std::string> lines;
  lines.push_back("Data do exame: " +
                  text_member(report.extracted, "exam_date_iso_extracted").value_or("não informada"));
  if (const auto ga = ga_display(report.context, report.extracted))
    lines.push_back("Idade gestacional: " + *ga);
  lines.emplace_back("");
  std::string measurements = measurements_text(report.extracted);
  // Splits the measurements at line breaks. On the last line find returns npos, which min cuts to
  // the text's length, and start then passes the end and stops the loop. An empty text adds no
  // line.
  for (std::size_t start = 0; start < measurements.size();) {
    const std::size_t end = std::min(measurements.find('\n', start), measurements.size());
    lines.push_back(measurements.substr(start, end - start));
    start = end + 1;
  }
  lines.emplace_back("");
  // An override is printed as it was given. Without one, the empty draft makes conclusion_text
  // choose the standard sentence for the kind.
  lines.push_back("Conclusão: " + (report.conclusion_override
                                       ? *report.conclusion_override
                                       : conclusion_text(report.report_kind, "", report.extracted)));
  lines.emplace_back("");
  if (report.supersedes)
    lines.push_back("Retifica o laudo " + *report.supersedes + " (" + report.rectification.value_or("") +
                    ")");
  lines.push_back("Laudo " + report.id + " emitido em " + report.created_at);
  return write_report_pdf(
      {report_title(report.report_kind), patient_name(report.context, report.extracted), lines}, page_count);
}

namespace {

// The balance and the ledger are the account's, the same ones the profile and ledger show.
Reply generate(Desk& desk, AccountRecords& purse, const Request& request, int pages) {
  // The order of the steps matters: first the body's shape, then a repeat of an earlier attempt,
  // then proof, required fields, the report to rectify and the balance. Nothing on the desk or in
  // the purse changes until all of them have passed, so a refused request can be sent again under
  // the same emission id.
  const auto body = json_object(request);
  if (!body) return invalid_request();
  const auto emission = text_member(*body, "emission_id");
  // A missing context becomes null, which has no report kind and is therefore refused below.
  const json context = body->value("context", json());
  const auto kind = text_member(context, "report_kind");
  if (!emission || !is_uuid_text(*emission) || !kind || !text_member(context, "patient_id") ||
      !body->contains("extracted")) {
    return invalid_request();
  }
  bool ok = true;
  const auto proof = optional_text(*body, "extraction_proof", ok);
  const auto conclusion = optional_text(*body, "conclusion_override", ok);
  const auto supersedes = optional_text(*body, "supersedes_report_id", ok);
  const auto rectification = optional_text(*body, "rectification", ok);
  // A rectification needs both the report it replaces and its reason; one without the other is
  // refused.
  if (!ok || supersedes.has_value() != rectification.has_value()) return invalid_request();

  // The same attempt again gets the same report and charges nothing, so its charge header says
  // 0; other data under it is refused.
  for (const auto& report : desk.reports) {
    // This search comes before the other checks, so a repeat still gets its report when the
    // balance has since run out or the clinic has changed.
    if (report.emission_id != *emission) continue;
    // Bodies are compared byte by byte, so the same data with other spacing or key order counts as
    // a conflict.
    if (report.request_body != request.body) {
      return error_reply(
          409, "emission_conflict",
          "Esta tentativa de emissão já foi usada com outros dados. Volte à conferência e tente novamente.");
    }
    return pdf_reply(report, purse.balance_cents, 0);
  }
  // The proof is optional, as a report can be written without a worksheet; one that is sent must
  // be known to this desk.
  if (proof && !desk.proofs.contains(*proof)) {
    return error_reply(422, "invalid_extraction_proof",
                       "A leitura da planilha não foi reconhecida. Envie os arquivos novamente.");
  }
  const json& extracted = (*body)["extracted"];
  json missing = json::array();
  // Warnings are left out, so a report with only warnings is issued.
  for (const auto& issue : validation_issues(context, extracted, conclusion, review_facts(purse, *body))) {
    if (issue["severity"] == "error") missing.push_back(issue);
  }
  if (!missing.empty()) {
    return json_reply(422, {{"error", "missing_required_fields"},
                            {"message", "Preencha os campos obrigatórios antes de emitir."},
                            {"issues", missing}});
  }
  // Only this account's desk is searched, so another account's report id is answered as not found.
  if (supersedes && std::none_of(desk.reports.begin(), desk.reports.end(),
                                 [&](const IssuedRecord& r) { return r.id == *supersedes; })) {
    return error_reply(404, "report_not_found", "O laudo a retificar não foi encontrado.");
  }
  // A rectification replaces a report already paid for.
  const std::int64_t price = supersedes ? 0 : kReportPriceCents;
  // Compared before anything is built, so the debit below cannot take the balance under zero.
  if (purse.balance_cents < price) {
    return error_reply(402, "insufficient_credits",
                       "Saldo insuficiente para emitir este laudo. Adicione créditos e tente novamente.");
  }

  IssuedRecord report;
  report.id = random_uuid();
  report.emission_id = *emission;
  report.request_body = request.body;
  report.report_kind = *kind;
  report.context = context;
  report.extracted = extracted;
  report.conclusion_override = conclusion;
  report.supersedes = supersedes;
  report.rectification = rectification;
  report.charged_cents = price;
  report.created_at = utc_now_iso();
  // Numbers the report within its calendar month by comparing the first seven characters of the
  // timestamps, "YYYY-MM". With two reports already in the month this gives 3. It must run before
  // the new report is added, or the report would count itself.
  report.month_sequence = 1 + static_cast<int>(std::count_if(
                                  desk.reports.begin(), desk.reports.end(), [&](const IssuedRecord& r) {
                                    return r.created_at.compare(0, 7, report.created_at, 0, 7) == 0;
                                  }));
  // Written after the fields above because the page prints them, and kept so that a repeat returns
  // the same file.
  report.pdf = report_pdf_of(report, pages);
  // A free rectification leaves no ledger entry. For a paid report the balance is lowered first,
  // since the entry records the balance after the debit.
  if (price > 0) {
    purse.balance_cents -= price;
    purse.ledger.push_back({{"id", random_uuid()},
                            {"kind", "debit"},
                            {"amount_cents", -price},
                            {"balance_cents", purse.balance_cents},
                            {"description", "Laudo emitido: " + report_title(*kind)},
                            {"created_at", report.created_at}});
  }
  desk.reports.push_back(std::move(report));
  // The local report has been moved from, so the reply must read the stored one.
  return pdf_reply(desk.reports.back(), purse.balance_cents, desk.reports.back().charged_cents);
}

// Keeps an absent text in the answer as an explicit null, so the key is there either way.
json nullable(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

Reply history(const Desk& desk) {
  json reports = json::array();
  // The desk holds the oldest report first, so walking backwards lists the newest at the top.
  for (auto it = desk.reports.rbegin(); it != desk.reports.rend(); ++it) {
    const auto ga = ga_display(it->context, it->extracted);
    reports.push_back({{"id", it->id},
                       {"report_kind", it->report_kind},
                       {"ga_display", nullable(ga)},
                       {"charged_cents", it->charged_cents},
                       {"month_sequence", it->month_sequence},
                       {"created_at", it->created_at},
                       {"supersedes", nullable(it->supersedes)},
                       {"rectification", nullable(it->rectification)},
                       {"ruleset_version", kRulesetVersion}});
  }
  return json_reply(200, {{"reports", reports}});
}

// Rebuilds a patient from what the report's context holds. The record's two timestamps are the
// report's own.
json patient_record(const IssuedRecord& report) {
  const auto id = text_member(report.context, "patient_id");
  const auto birthdate = text_member(report.context, "patient_birthdate_iso");
  // When the context's id is not a UUID a new one is made on each call, so two requests for the
  // same report can return different patient ids.
  return {{"id", id && is_uuid_text(*id) ? *id : random_uuid()},
          {"full_name", patient_name(report.context, report.extracted)},
          {"cpf", nullable(text_member(report.context, "patient_cpf"))},
          {"birthdate", birthdate && birthdate->size() >= 10 ? birthdate->substr(0, 10) : "1990-01-01"},
          {"created_at", report.created_at},
          {"updated_at", report.created_at}};
}

// GET /reports/<id>/revision and /reports/<id>/pdf.
Reply one_report(const Desk& desk, const AccountRecords& purse, const Request& request, int pages) {
  static constexpr std::string_view kPrefix = "/reports/";
  // The prefix must match the one registered in add_report_routes, since substr throws when the
  // path is shorter than it.
  const std::string_view rest = std::string_view(request.path).substr(kPrefix.size());
  const auto slash = rest.find('/');
  // For "abc/pdf" the id is "abc" and the rest is "pdf". Without a slash the whole remainder is
  // the id and the rest is empty, which is answered with 404 below.
  const std::string id(rest.substr(0, slash));
  const std::string_view what = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
  const auto it = std::find_if(desk.reports.begin(), desk.reports.end(),
                               [&](const IssuedRecord& r) { return r.id == id; });
  if (it == desk.reports.end() || (what != "revision" && what != "pdf")) {
    return error_reply(404, "report_not_found", "Laudo não encontrado.");
  }
  if (what == "pdf") {
    // The seeded report was written before the demo knew how long its copies are.
    if (pages == 1) return pdf_reply(*it, purse.balance_cents, std::nullopt);
    // Works on a copy because the desk is const here and the stored report should keep its own
    // file.
    IssuedRecord copy = *it;
    copy.pdf = report_pdf_of(copy, pages);
    return pdf_reply(copy, purse.balance_cents, std::nullopt);
  }
  // Returns the values the report was issued with, so the form can be filled again for a
  // rectification.
  return json_reply(200, {{"report_id", it->id},
                          {"report_kind", it->report_kind},
                          {"patient", patient_record(*it)},
                          {"context", it->context},
                          {"extracted", it->extracted},
                          {"conclusion_override", nullable(it->conclusion_override)},
                          {"clinic", nullptr}});
}

// Serves both report builder routes, with the flag choosing between conclusion and measurements.
// Neither reads the desk, so nothing typed here is saved.
Reply builder(const Request& request, bool conclusion) {
  const auto body = json_object(request);
  if (!body) return invalid_request();
  const std::string kind = text_member(*body, "report_kind").value_or("");
  // The default covers a missing extracted; a value of another type is passed on and yields no
  // measurements.
  const json extracted = body->value("extracted", json::object());
  if (conclusion) {
    return json_reply(200,
                      {{"body", conclusion_text(kind, text_member(*body, "body").value_or(""), extracted)}});
  }
  const std::string text = measurements_text(extracted);
  return json_reply(200, {{"text", text.empty() ? "Nenhuma medida informada." : text}});
}

}  // namespace

// Creates the one ReportBook that all report routes share, including the template and training
// routes registered at the end. The handlers hold it through shared pointers, so it lives as long
// as they do.
void add_report_routes(Server& server, std::shared_ptr<DemoState> state,
                       std::shared_ptr<AccountBook> accounts) {
  auto book = std::make_shared<ReportBook>();
  // Set before any route is registered, because a new desk's history is made from these accounts.
  book->accounts = accounts;
  // The three helpers differ only in what they hand to the handler: desk and purse, those plus the
  // page count, or the desk alone. The outer lambdas capture by reference because they are used
  // only within this function. The inner ones are kept by the server and must capture by value.
  const auto with_purse = [&](auto run) {
    return authorized(state, [book, accounts, run](DemoState&, Account& account, const Request& request) {
      return run(book->desk(account), accounts->of(account), request);
    });
  };
  // The routes that write a report's PDF, with the pages the demo was started with.
  const auto with_pdf_pages = [&](auto run) {
    return authorized(state,
                      [book, accounts, run](DemoState& demo, Account& account, const Request& request) {
                        // The page count is read from the state on each request, not stored at
                        // registration.
                        return run(book->desk(account), accounts->of(account), request, demo.report_pages);
                      });
  };
  const auto with_desk = [&](auto run) {
    return authorized(state, [book, run](DemoState&, Account& account, const Request& request) {
      return run(book->desk(account), request);
    });
  };
  server.on("POST", "/process-worksheet",
            with_desk([](Desk& desk, const Request& r) { return process_worksheet(desk, r); }));
  server.on("POST", "/validate-report", with_purse([](Desk&, AccountRecords& records, const Request& r) {
              return validate(records, r);
            }));
  server.on("POST", "/recalculate", with_desk([](Desk&, const Request& r) { return recalculate(r); }));
  server.on("POST", "/generate-report",
            with_pdf_pages([](Desk& desk, AccountRecords& purse, const Request& r, int pages) {
              return generate(desk, purse, r, pages);
            }));
  server.on("GET", "/me/reports", with_desk([](Desk& desk, const Request&) { return history(desk); }));
  // Registered by prefix because the report id is part of the path; one_report takes the path
  // apart.
  server.on_prefix("GET", "/reports/",
                   with_pdf_pages([](Desk& desk, AccountRecords& purse, const Request& r, int pages) {
                     return one_report(desk, purse, r, pages);
                   }));
  server.on("POST", "/me/report-builder/conclusion",
            with_desk([](Desk&, const Request& r) { return builder(r, true); }));
  server.on("POST", "/me/report-builder/measurements",
            with_desk([](Desk&, const Request& r) { return builder(r, false); }));
  add_template_routes(server, state, book);
  add_training_routes(server, state, book);
}

}  // namespace quillora::fake::demo
