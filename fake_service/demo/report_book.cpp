/*
 * Supplies what the demo service says about an exam: plausible worksheet values, the values
 * calculated from them, the issues that hold back a report, and the Portuguese texts for its
 * measurements and conclusion. Values travel as loose JSON objects. sample_extraction makes one,
 * and the later functions read it mostly through number and text_member, which turn a missing or
 * wrongly typed member into nullopt. Exam kinds are told apart by exact name, prefix or suffix, so
 * a new kind's spelling decides which rules apply to it. The functions keep no state between
 * calls; account data comes in as arguments.
 */
#include "report_book.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

struct Kind {
  const char* report_kind;
  const char* title;
};

// Titles are looked up by report_title with a linear scan. A kind left out of this table still
// works, but its raw identifier is then shown as the title.
constexpr Kind kKinds[] = {
    {"abdome_superior", "Abdome superior"},
    {"abdome_total", "Abdome total"},
    {"aparelho_urinario", "Aparelho urinário"},
    {"doppler_obstetrico", "Dopplervelocimetria obstétrica"},
    {"ecocardiograma_fetal", "Ecocardiograma fetal"},
    {"mamas", "Mamas"},
    {"morfologico1_tri", "Morfológico 1º trimestre"},
    {"morfologico2_tri", "Morfológico 2º trimestre"},
    {"morfologico3_tri", "Obstétrico 3º trimestre"},
    {"obstetrico1_tri", "Obstétrico 1º trimestre"},
    {"obstetrico2_tri", "Obstétrico 2º/3º trimestre"},
    {"obstetrico2_tri_doppler", "Obstétrico com Doppler 2º/3º trimestre"},
    {"parede_abdominal", "Parede abdominal"},
    {"tireoide", "Tireoide"},
    {"tireoide_com_doppler", "Tireoide com Doppler"},
    {"transvaginal", "Transvaginal"},
};

// An empty unit, not a null one, marks a value without a unit, because measurements_text reads the
// first character of the unit.
struct Label {
  const char* key;
  const char* label;
  const char* unit;
};

// The order here is the order of the lines in measurements_text, whatever the key order of the
// JSON. Keys not listed, such as the status fields, are not printed. The labels can reach the PDF,
// where characters beyond Latin-1 turn into "?".
constexpr Label kLabels[] = {
    {"crl", "CCN", "mm"},
    {"gs_mean_mm", "Saco gestacional (diâmetro médio)", "mm"},
    {"ys_mm", "Vesícula vitelina", "mm"},
    {"bcf", "Batimentos cardíacos fetais", "bpm"},
    {"numero_fetos", "Número de fetos", ""},
    {"bpd", "DBP", "mm"},
    {"hc", "CC", "mm"},
    {"ac", "CA", "mm"},
    {"fl", "CF", "mm"},
    {"mbv_mm", "Maior bolsão vertical", "mm"},
    {"placenta_posicao", "Placenta", ""},
    {"cordao_vasos", "Vasos do cordão", ""},
    {"veia_porta_mm", "Veia porta", "mm"},
    {"coledoco_mm", "Colédoco", "mm"},
    {"baco_maior_eixo_mm", "Baço (maior eixo)", "mm"},
    {"tireoide_lobo_d_longitudinal_mm", "Lobo direito (longitudinal)", "mm"},
    {"tireoide_lobo_d_transversal_mm", "Lobo direito (transversal)", "mm"},
    {"tireoide_lobo_d_ap_mm", "Lobo direito (AP)", "mm"},
    {"tireoide_lobo_e_longitudinal_mm", "Lobo esquerdo (longitudinal)", "mm"},
    {"tireoide_lobo_e_transversal_mm", "Lobo esquerdo (transversal)", "mm"},
    {"tireoide_lobo_e_ap_mm", "Lobo esquerdo (AP)", "mm"},
    {"tireoide_istmo_ap_mm", "Istmo (AP)", "mm"},
    {"tv_utero_longitudinal_mm", "Útero (longitudinal)", "mm"},
    {"tv_utero_transversal_mm", "Útero (transversal)", "mm"},
    {"tv_utero_ap_mm", "Útero (AP)", "mm"},
    {"tv_endometrio_espessura_mm", "Endométrio", "mm"},
    {"peso_fetal_estimado_g", "Peso fetal estimado", "g"},
    {"tireoide_volume_total_ml", "Volume tireoidiano", "mL"},
};

// What a worksheet of each kind typically shows.
json typical_values(std::string_view kind) {
  // A brace list made up of pairs that start with a string becomes a JSON object, not an array.
  // Whole numbers such as 158 are stored as integers and 58.4 as a float, and measurements_text
  // formats the two differently.
  if (kind == "obstetrico1_tri" || kind == "morfologico1_tri") {
    return {{"ga_weeks_extracted", 12},
            {"ga_days_extracted", 3},
            {"numero_fetos", 1},
            {"gs_mean_mm", 48.2},
            {"ys_mm", 4.1},
            {"crl", 58.4},
            {"bcf", 158}};
  }
  // The prefix also takes in obstetrico2_tri_doppler, which gets the same biometry.
  if (kind.starts_with("obstetrico2_tri") || kind == "morfologico2_tri" || kind == "morfologico3_tri" ||
      kind == "doppler_obstetrico") {
    return {{"ga_weeks_extracted", 28},
            {"ga_days_extracted", 2},
            {"numero_fetos", 1},
            {"bpd", 71.5},
            {"hc", 262.0},
            {"ac", 238.4},
            {"fl", 53.1},
            {"bcf", 142},
            {"placenta_posicao", "anterior"},
            {"mbv_mm", 52.0},
            {"cordao_vasos", 3}};
  }
  if (kind == "abdome_superior" || kind == "abdome_total") {
    return {{"abdome_figado_status", "normal"},
            {"veia_porta_mm", 10.2},
            {"abdome_vesicula_vias_status", "normal"},
            {"coledoco_mm", 3.4},
            {"abdome_pancreas_status", "normal"},
            {"abdome_baco_status", "normal"},
            {"baco_maior_eixo_mm", 98.0},
            {"baco_menor_eixo_mm", 38.5}};
  }
  if (kind.starts_with("tireoide")) {
    return {{"tireoide_lobo_d_longitudinal_mm", 45.0},
            {"tireoide_lobo_d_transversal_mm", 15.2},
            {"tireoide_lobo_d_ap_mm", 14.1},
            {"tireoide_lobo_e_longitudinal_mm", 43.8},
            {"tireoide_lobo_e_transversal_mm", 14.6},
            {"tireoide_lobo_e_ap_mm", 13.5},
            {"tireoide_istmo_ap_mm", 2.9},
            {"tireoide_parenquima_status", "normal"},
            {"tireoide_nodulos_status", "absent"}};
  }
  if (kind == "transvaginal") {
    return {{"tv_utero_status", "normal"},
            {"tv_utero_posicao", "anteversoflexão"},
            {"tv_utero_longitudinal_mm", 74.0},
            {"tv_utero_transversal_mm", 46.0},
            {"tv_utero_ap_mm", 38.0},
            {"tv_endometrio_status", "normal"},
            {"tv_endometrio_espessura_mm", 8.5},
            {"tv_ovario_d_status", "normal"},
            {"tv_ovario_e_status", "normal"},
            {"tv_anexos_status", "normal"},
            {"tv_liquido_livre_status", "absent"}};
  }
  // Other kinds, such as mamas, start from an empty object, to which sample_extraction still adds
  // the exam date and the patient name.
  return json::object();
}

// Accepts integers and floats alike, but not digits inside a string. On JSON that is not an
// object, find returns end(), so callers may pass any value and get nullopt.
std::optional<double> number(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string decimal(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  std::string out = text;
  for (char& c : out)
    if (c == '.') c = ',';
  return out;
}

// The key must be present, since at() throws when it is missing; derived_values calls this after
// number() has found the key.
json premise(const json& extracted, const char* key) {
  return {{"field", key}, {"value", extracted.at(key)}};
}

}  // namespace

// Accepts 1 to 80 characters. Capitals, hyphens and accented letters are refused.
bool is_report_kind(std::string_view text) {
  if (text.empty() || text.size() > 80) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

std::string report_title(std::string_view report_kind) {
  for (const auto& kind : kKinds)
    if (report_kind == kind.report_kind) return kind.title;
  return std::string(report_kind);
}

// Returns a copy, so the result may outlive the JSON. An empty string counts as present; callers
// that need visible text must test for it themselves.
std::optional<std::string> text_member(const json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Expects the 8-4-4-4-12 layout in lower case, so the same id in capitals is refused. The version
// digits are not examined.
bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // These offsets follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The date and name are set after the typical values, so they are there for every kind, including
// those that have no typical values.
json sample_extraction(std::string_view report_kind, const json& context) {
  json values = typical_values(report_kind);
  values["exam_date_iso_extracted"] = utc_today_iso();
  // The worksheet carries the name the clinic typed; for a patient already chosen it agrees.
  values["patient_name_extracted"] = text_member(context, "patient_name").value_or("Ana Beatriz Souza");
  return values;
}

// Runs three independent rules and appends one entry for each whose inputs are all present. An
// entry lists its inputs as premises, so a reader can see which measurements it rests on. The
// result is an empty array when nothing can be calculated.
json derived_values(std::string_view report_kind, const json& extracted) {
  json out = json::array();
  if (!extracted.is_object()) return out;
  // The test for a positive length comes before the square root. The suffix limits the rule to
  // first-trimester kinds, so a crl sent with another kind is ignored.
  if (const auto crl = number(extracted, "crl"); crl && *crl > 0 && report_kind.ends_with("1_tri")) {
    // The formula gives days from a length in millimetres. For 58.4 mm it is 8.052 × 7.642 + 23.73
    // = 85.26, rounded to 85 days and shown as "12s 1d". Rounding before the split keeps the day
    // part between 0 and 6.
    const int days = static_cast<int>(std::lround(8.052 * std::sqrt(*crl) + 23.73));
    out.push_back({{"rule_id", "ga_from_crl"},
                   {"field", "ga_by_crl"},
                   {"value", std::to_string(days / 7) + "s " + std::to_string(days % 7) + "d"},
                   {"premises", json::array({premise(extracted, "crl")})},
                   {"source_id", "robinson_fleming_1975"},
                   {"rationale", "Idade gestacional estimada pelo comprimento cabeça-nádega."}});
  }
  const auto bpd = number(extracted, "bpd"), hc = number(extracted, "hc"), ac = number(extracted, "ac"),
             fl = number(extracted, "fl");
  if (bpd && hc && ac && fl) {
    // Hadlock (BPD, HC, AC, FL in cm).
    const double b = *bpd / 10, h = *hc / 10, a = *ac / 10, f = *fl / 10;
    // The exponent is a base-10 logarithm of the weight in grams. With BPD 71.5, HC 262, AC 238.4
    // and FL 53.1 mm it comes to about 3.0774, which gives 1195 g. Leaving the inputs in
    // millimetres would make the result meaningless.
    const double grams =
        std::pow(10.0, 1.3596 - 0.00386 * a * f + 0.0064 * h + 0.00061 * b * a + 0.0424 * a + 0.174 * f);
    out.push_back({{"rule_id", "efw_hadlock4"},
                   {"field", "peso_fetal_estimado_g"},
                   {"value", std::lround(grams)},
                   {"premises", json::array({premise(extracted, "bpd"), premise(extracted, "hc"),
                                             premise(extracted, "ac"), premise(extracted, "fl")})},
                   {"source_id", "hadlock_1985"},
                   {"rationale", "Peso fetal estimado por DBP, CC, CA e CF (Hadlock)."}});
  }
  // Both lobes need all three axes; the isthmus does not enter the volume.
  const char* lobes[2][3] = {
      {"tireoide_lobo_d_longitudinal_mm", "tireoide_lobo_d_transversal_mm", "tireoide_lobo_d_ap_mm"},
      {"tireoide_lobo_e_longitudinal_mm", "tireoide_lobo_e_transversal_mm", "tireoide_lobo_e_ap_mm"}};
  double volume = 0;
  json premises = json::array();
  for (const auto& lobe : lobes) {
    // The factor 0.523 is about π/6, the ellipsoid's share of the box around it. A lobe of 45.0 ×
    // 15.2 × 14.1 mm gives about 5.04 mL.
    double product = 0.523 / 1000;  // mm³ to mL
    for (const char* key : lobe) {
      const auto value = number(extracted, key);
      // One missing axis ends the whole function, keeping the entries already added. This works
      // because the thyroid rule comes last: a rule placed after it would be skipped for exams
      // without thyroid values.
      if (!value) return out;
      product *= *value;
      premises.push_back(premise(extracted, key));
    }
    volume += product;
  }
  // Rounds to one decimal: lobes of 5.044 and 4.515 mL add up to 9.559 and are reported as 9.6.
  out.push_back({{"rule_id", "thyroid_volume_ellipsoid"},
                 {"field", "tireoide_volume_total_ml"},
                 {"value", std::round(volume * 10) / 10},
                 {"premises", premises},
                 {"source_id", "brunn_1981"},
                 {"rationale", "Volume dos lobos pela fórmula do elipsoide (0,523 × C × L × AP)."}});
  return out;
}

// The clinic pointer comes from the lookup in the account's records and is not owned here, so the
// facts are meant for immediate use. A body without a clinic_id gives a null clinic, just as a
// failed lookup does.
ReviewFacts review_facts(AccountRecords& records, const json& body) {
  const auto clinic_id = text_member(body, "clinic_id");
  return {.clinic = clinic_id ? find_clinic(records, *clinic_id) : nullptr,
          .signature_configured = !records.signature.is_null()};
}

// Collects all the issues instead of stopping at the first, so the form can show them together. In
// generate only those of severity "error" stop the report; warnings are advice.
json validation_issues(const json& context, const json& extracted, std::optional<std::string_view> conclusion,
                       const ReviewFacts& facts) {
  json issues = json::array();
  // The severity is wrapped in a std::string so that == compares the text and not two pointers.
  // The route names the step where the user can correct the field.
  const auto issue = [&](const char* severity, const char* field, const char* message, const char* route) {
    issues.push_back({{"severity", severity},
                      {"field", field},
                      {"message", message},
                      {"source_id", "demo"},
                      {"obligation_level", std::string(severity) == "error" ? "required" : "recommended"},
                      {"applicability", "always"},
                      {"policy", "emission"},
                      {"target", {{"route", route}, {"field_keys", json::array({field})}}}});
  };
  // A report written on the paper editor shows no form: it is asked only for what the paper and
  // its own steps give (the text, the patient, the clinic); its exam date is the reading's, if any.
  const auto body = text_member(context, "document_body");
  // Treats an absent text and one made only of spaces, tabs or line breaks alike.
  const auto blank = [](std::optional<std::string_view> text) {
    return !text || text->find_first_not_of(" \t\r\n") == std::string_view::npos;
  };
  if (!body && !text_member(extracted, "exam_date_iso_extracted")) {
    issue("error", "exam_date_iso_extracted", "Informe a data do exame.", "review");
  }
  if (!text_member(context, "patient_name") && !text_member(extracted, "patient_name_extracted")) {
    issue("warning", "patient_name_extracted", "Confira o nome da paciente.", "patient");
  }
  const std::string kind = text_member(context, "report_kind").value_or("");
  // Without an object in extracted this warning is left out, while the exam date check above still
  // reports a missing date.
  if (kind.ends_with("1_tri") && extracted.is_object() && !extracted.contains("crl")) {
    issue("warning", "crl", "Sem CCN, a idade gestacional não pode ser conferida.", "review");
  }
  // A written report's text is its body; one from the form needs a conclusion.
  if (body && blank(*body) && blank(conclusion)) {
    issue("error", "conclusion_override", "Escreva o texto do laudo.", "review");
  } else if (!body && blank(conclusion)) {
    issue("error", "conclusion_override", "Escreva a conclusão do laudo.", "review");
  }
  // The null test must stay ahead of the address test, which dereferences the clinic.
  if (facts.clinic == nullptr) {
    issue("error", "clinic_id", "Escolha uma das clínicas cadastradas para o cabeçalho do laudo.", "clinic");
  } else if (facts.clinic->address.find_first_not_of(' ') == std::string::npos) {
    issue("error", "clinic_address", "Informe o endereço da clínica: ele sai no cabeçalho do laudo.",
          "clinic");
  }
  if (!facts.signature_configured) {
    issue("error", "signature", "Desenhe sua assinatura no perfil antes de emitir laudos.", "profile");
  }
  return issues;
}

// Reports "incomplete" only for a pregnancy exam that has no full gestational age, no derived
// value and no document body. Any one of these is enough for "ready", and so is a kind outside
// pregnancy.
json calculation_status(std::string_view report_kind, const json& context, const json& extracted,
                        bool derived_any) {
  const bool gestational = report_kind.starts_with("obstetrico") || report_kind.starts_with("morfologico") ||
                           report_kind == "doppler_obstetrico" || report_kind == "ecocardiograma_fetal";
  // Both weeks and days must be numbers here, whereas ga_display is content with weeks alone.
  const bool dated = number(extracted, "ga_weeks_extracted").has_value() &&
                     number(extracted, "ga_days_extracted").has_value();
  if (!gestational || dated || derived_any || text_member(context, "document_body")) {
    return {{"code", "ready"}, {"message", nullptr}};
  }
  return {{"code", "incomplete"}, {"message", "Informe a idade gestacional para atualizar os cálculos."}};
}

// Gives one "label: value unit" line per known value, such as "CCN: 58,4 mm", with line breaks
// only between lines. report_pdf_of splits the text at those breaks.
std::string measurements_text(const json& extracted) {
  std::string text;
  if (!extracted.is_object()) return text;
  for (const auto& label : kLabels) {
    const auto it = extracted.find(label.key);
    if (it == extracted.end() || it->is_null()) continue;
    // Floats get one decimal and a comma, strings are used without JSON quotes, and the rest is
    // printed as JSON, so an integer 158 stays "158".
    std::string value = it->is_number_float() ? decimal(it->get<double>(), 1)
                        : it->is_string()     ? it->get<std::string>()
                                              : it->dump();
    if (!text.empty()) text += "\n";
    text += std::string(label.label) + ": " + value + (*label.unit ? std::string(" ") + label.unit : "");
  }
  return text;
}

// A draft with any text wins over the standard sentences and is only trimmed and closed with a
// full stop. An empty draft asks for the standard conclusion, which is how report_pdf_of calls it.
std::string conclusion_text(std::string_view report_kind, std::string_view draft, const json& extracted) {
  std::string body(draft);
  while (!body.empty() && (body.back() == ' ' || body.back() == '\n')) body.pop_back();
  while (!body.empty() && (body.front() == ' ' || body.front() == '\n')) body.erase(body.begin());
  if (!body.empty()) return body.back() == '.' ? body : body + ".";
  // Must be tested before the obstetrico and morfologico prefixes below, since obstetrico1_tri
  // matches both and would lose its sentence about the CCN.
  if (report_kind.ends_with("1_tri")) {
    std::string text = "Gestação tópica, única, com embrião vivo.";
    // The value is read as a string only after the field matches, because other rules store
    // numbers and get<std::string>() would throw on them.
    for (const auto& derived : derived_values(report_kind, extracted)) {
      if (derived["field"] == "ga_by_crl") {
        text += " Idade gestacional estimada pelo CCN: " + derived["value"].get<std::string>() + ".";
      }
    }
    return text;
  }
  if (report_kind.starts_with("obstetrico") || report_kind.starts_with("morfologico")) {
    return "Gestação única, feto vivo, biometria compatível com a idade gestacional.";
  }
  return "Exame ultrassonográfico de " + report_title(report_kind) + " dentro dos limites da normalidade.";
}

// Prefers the age read from the exam to the one in the context. Weeks decide whether a source
// counts: 28 weeks with 2 days gives "28s 2d", and weeks alone give "28s 0d".
std::optional<std::string> ga_display(const json& context, const json& extracted) {
  for (const json* source : {&extracted, &context}) {
    if (!source->is_object()) continue;
    // The two sources name the same quantities differently, so the key is chosen by comparing the
    // pointer.
    const auto weeks = number(*source, source == &extracted ? "ga_weeks_extracted" : "ga_weeks");
    const auto days = number(*source, source == &extracted ? "ga_days_extracted" : "ga_days");
    if (weeks)
      return std::to_string(std::lround(*weeks)) + "s " + std::to_string(days ? std::lround(*days) : 0) + "d";
  }
  return std::nullopt;
}

// Empty names are passed over, so the result has something to print: the context's name, then the
// name read from the exam, then a text with the patient id.
std::string patient_name(const json& context, const json& extracted) {
  if (auto name = text_member(context, "patient_name"); name && !name->empty()) return *name;
  if (auto name = text_member(extracted, "patient_name_extracted"); name && !name->empty()) return *name;
  return "Paciente " + text_member(context, "patient_id").value_or("sem identificação");
}

}  // namespace quillora::fake::demo
