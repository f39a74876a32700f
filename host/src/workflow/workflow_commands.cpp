#include "workflow/workflow_commands.hpp"

#include <nlohmann/json.hpp>

#include "commands/dispatcher.hpp"
#include "workflow/report_generation.hpp"
#include "workflow/report_library.hpp"
#include "workflow/report_review.hpp"
#include "workflow/report_templates.hpp"
#include "workflow/training_samples.hpp"
#include "workflow/worksheet_processing.hpp"

namespace quillora {
namespace {

Outcome reply(CmdResult<nlohmann::json> result) {
  if (!result) return Refusal(result.error());
  return answer(*result);
}

Outcome reply(CmdResult<std::string> result) {
  if (!result) return Refusal(result.error());
  return std::move(result).value();
}

// A command with one argument read as T, then `run(state, value)`.
template <class T, class Run>
Dispatcher::Body with_argument(std::string key, Run run) {
  return [key = std::move(key), run = std::move(run)](AppState& state, const CommandArgs& args,
                                                      const Caller&) -> Outcome {
    auto value = args.get<T>(key);
    if (!value) return std::move(value).error();
    return reply(run(state, *value));
  };
}

// "ids" is read before the second argument, so a call with both wrong names "ids".
template <class T, class Run>
Dispatcher::Body with_ids_and(std::string key, Run run) {
  return [key = std::move(key), run = std::move(run)](AppState& state, const CommandArgs& args,
                                                      const Caller&) -> Outcome {
    auto ids = args.get<std::vector<Uuid>>("ids");
    if (!ids) return std::move(ids).error();
    auto value = args.get<T>(key);
    if (!value) return std::move(value).error();
    return reply(run(state, *ids, *value));
  };
}

void register_report_commands(Dispatcher& d) {
  d.add_task("process_worksheet",
             with_ids_and<nlohmann::json>("context", [](AppState& s, const auto& ids, const auto& context) {
               return process_worksheet(s, ids, context);
             }));
  d.add_task("validate_report",
             with_argument<ValidateReportInput>(
                 "input", [](AppState& s, const auto& input) { return validate_report(*s.api, input); }));
  d.add_task("recalculate_report",
             with_argument<ReportDataInput>(
                 "input", [](AppState& s, const auto& input) { return recalculate_report(*s.api, input); }));
  d.add_task("generate_report",
             with_argument<GenerateReportInput>(
                 "input", [](AppState& s, const auto& input) { return generate_report(s, input); }));
  d.add_task("builder_conclusion", with_argument<nlohmann::json>("input", [](AppState& s, const auto& input) {
               return ask_builder(*s.api, kBuilderConclusionPath, input);
             }));
  d.add_task("builder_measurements",
             with_argument<nlohmann::json>("input", [](AppState& s, const auto& input) {
               return ask_builder(*s.api, kBuilderMeasurementsPath, input);
             }));
  d.add_task("get_report_history", [](AppState& s, const CommandArgs&, const Caller&) -> Outcome {
    return reply(report_history(*s.api));
  });
  d.add_task("get_report_revision", with_argument<Uuid>("id", [](AppState& s, const Uuid& id) {
               return report_revision(*s.api, id);
             }));
}

void register_template_commands(Dispatcher& d) {
  d.add_task("list_report_templates", with_argument<bool>("examples", [](AppState& s, bool examples) {
               return list_report_templates(*s.api, examples);
             }));
  d.add_task("save_report_template",
             with_argument<TemplateInput>("input", [](AppState& s, const auto& input) {
               return save_report_template(*s.api, input);
             }));
  d.add_task("delete_report_template", with_argument<Uuid>("id", [](AppState& s, const Uuid& id) {
               return delete_report_template(*s.api, id);
             }));
  d.add_task("import_report_template",
             with_ids_and<std::string>("reportKind", [](AppState& s, const auto& ids, const auto& kind) {
               return import_report_template(s, ids, kind);
             }));
}

void register_training_commands(Dispatcher& d) {
  d.add_task("get_training", with_argument<std::string>("reportKind", [](AppState& s, const auto& kind) {
               return get_training(*s.api, kind);
             }));
  d.add_task("upload_training",
             with_ids_and<std::string>("reportKind", [](AppState& s, const auto& ids, const auto& kind) {
               return upload_training(s, ids, kind);
             }));
  d.add_task("retry_training", with_argument<Uuid>("id", [](AppState& s, const Uuid& id) {
               return retry_training(*s.api, id);
             }));
  d.add_task("training_file", with_argument<Uuid>("id", [](AppState& s, const Uuid& id) {
               return training_file(*s.api, id);
             }));
}

}  // namespace

void register_workflow_commands(Dispatcher& dispatcher) {
  register_report_commands(dispatcher);
  register_template_commands(dispatcher);
  register_training_commands(dispatcher);
}

}  // namespace quillora
