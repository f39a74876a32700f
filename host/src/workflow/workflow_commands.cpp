#include "workflow/workflow_commands.hpp"

#include <nlohmann/json.hpp>

#include "app/app_state.hpp"
#include "commands/command_arguments.hpp"
#include "workflow/report_generation.hpp"
#include "workflow/report_library.hpp"
#include "workflow/report_review.hpp"
#include "workflow/report_templates.hpp"
#include "workflow/training_samples.hpp"
#include "workflow/worksheet_processing.hpp"

namespace quillora {
namespace {

void register_report_commands(Dispatcher& d) {
  d.add_task("process_worksheet",
             with_arguments<std::vector<Uuid>, nlohmann::json>(
                 "ids", "context", [](AppState& s, const auto& ids, const auto& context) {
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
  d.add_task("get_report_history", without_arguments([](AppState& s) { return report_history(*s.api); }));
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
             with_arguments<std::vector<Uuid>, std::string>(
                 "ids", "reportKind", [](AppState& s, const auto& ids, const auto& kind) {
                   return import_report_template(s, ids, kind);
                 }));
}

void register_training_commands(Dispatcher& d) {
  d.add_task("get_training", with_argument<std::string>("reportKind", [](AppState& s, const auto& kind) {
               return get_training(*s.api, kind);
             }));
  d.add_task("upload_training", with_arguments<std::vector<Uuid>, std::string>(
                                    "ids", "reportKind", [](AppState& s, const auto& ids, const auto& kind) {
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
