/*
 * Refuses a report command whose context lacks a usable report kind or patient; either gap gets
 * the same answer.
 */
#include "workflow/report_context.hpp"

#include <nlohmann/json.hpp>

#include "util/unicode_text.hpp"

namespace quillora {
namespace {

CommandError context_missing() {
  return {"bad_request", "Selecione a paciente e o tipo de laudo antes de continuar."};
}

// The string test comes before get_ref, which throws on another type; a null or a number counts as
// missing.
bool has_text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() && !trim_unicode(it->get_ref<const std::string&>()).empty();
}

}  // namespace

std::optional<CommandError> require_report_context(const nlohmann::json& context) {
  if (!context.is_object() || !has_text(context, "report_kind") || !has_text(context, "patient_id")) {
    return context_missing();
  }
  return std::nullopt;
}

}  // namespace quillora
