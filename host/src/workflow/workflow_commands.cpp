/*
 * Connects the command names the page calls to the workflow functions. For each name, a wrapper
 * reads the named arguments into typed values and passes them to a small lambda, which adds the
 * services the function needs and returns its result. The checks on content stay in those
 * functions; only argument names and types are settled here. The lambdas hold references, so the
 * API client, the staged files and the PDF store must outlive the dispatcher's use of the
 * commands.
 */
#include "workflow/workflow_commands.hpp"

#include <nlohmann/json.hpp>

#include "commands/command_arguments.hpp"
#include "workflow/report_generation.hpp"
#include "workflow/report_library.hpp"
#include "workflow/report_review.hpp"
#include "workflow/report_templates.hpp"
#include "workflow/training_samples.hpp"
#include "workflow/worksheet_processing.hpp"

namespace quillora {
namespace {

// The services are first bound to local references so that the lambdas refer to the service
// objects themselves. Capturing the services parameter by reference instead would tie each command
// to a struct that may be gone once registration returns.
void register_report_commands(Dispatcher& d, const WorkflowServices& services) {
  ApiClient& api = services.api;
  StagedFileStore& staged_files = services.staged_files;
  PdfStore& pdf_store = services.pdf_store;
  // The names, the template types and the lambda's parameters follow one order: "ids" is the UUID
  // list, "context" the JSON value. Swapping one of them alone breaks the match.
  d.add_task("process_worksheet",
             with_arguments<std::vector<Uuid>, nlohmann::json>(
                 "ids", "context", [&api, &staged_files](const auto& ids, const auto& context) {
                   return process_worksheet(api, staged_files, ids, context);
                 }));
  d.add_task("validate_report", with_argument<ValidateReportInput>("input", [&api](const auto& input) {
               return validate_report(api, input);
             }));
  d.add_task("recalculate_report", with_argument<ReportDataInput>("input", [&api](const auto& input) {
               return recalculate_report(api, input);
             }));
  d.add_task("generate_report",
             with_argument<GenerateReportInput>("input", [&api, &pdf_store](const auto& input) {
               return generate_report(api, pdf_store, input);
             }));
  // The two builder commands differ only in the path. Their input is taken as plain JSON and,
  // unlike validation or generation, passes no context check.
  d.add_task("builder_conclusion", with_argument<nlohmann::json>("input", [&api](const auto& input) {
               return ask_builder(api, kBuilderConclusionPath, input);
             }));
  d.add_task("builder_measurements", with_argument<nlohmann::json>("input", [&api](const auto& input) {
               return ask_builder(api, kBuilderMeasurementsPath, input);
             }));
  d.add_task("get_report_history", without_arguments([&api]() { return report_history(api); }));
  d.add_task("get_report_revision",
             with_argument<Uuid>("id", [&api](const Uuid& id) { return report_revision(api, id); }));
}

void register_template_commands(Dispatcher& d, const WorkflowServices& services) {
  ApiClient& api = services.api;
  StagedFileStore& staged_files = services.staged_files;
  d.add_task("list_report_templates", with_argument<bool>("examples", [&api](bool examples) {
               return list_report_templates(api, examples);
             }));
  d.add_task("save_report_template", with_argument<TemplateInput>("input", [&api](const auto& input) {
               return save_report_template(api, input);
             }));
  d.add_task("delete_report_template",
             with_argument<Uuid>("id", [&api](const Uuid& id) { return delete_report_template(api, id); }));
  // Here the kind is an argument of its own, named "reportKind", whereas the input records spell
  // it "report_kind". It travels as a form field, not in the path, so the import does not apply
  // the training commands' spelling rule.
  d.add_task("import_report_template",
             with_arguments<std::vector<Uuid>, std::string>(
                 "ids", "reportKind", [&api, &staged_files](const auto& ids, const auto& kind) {
                   return import_report_template(api, staged_files, ids, kind);
                 }));
}

void register_training_commands(Dispatcher& d, const WorkflowServices& services) {
  ApiClient& api = services.api;
  StagedFileStore& staged_files = services.staged_files;
  d.add_task("get_training", with_argument<std::string>(
                                 "reportKind", [&api](const auto& kind) { return get_training(api, kind); }));
  d.add_task("upload_training",
             with_arguments<std::vector<Uuid>, std::string>(
                 "ids", "reportKind", [&api, &staged_files](const auto& ids, const auto& kind) {
                   return upload_training(api, staged_files, ids, kind);
                 }));
  d.add_task("retry_training",
             with_argument<Uuid>("id", [&api](const Uuid& id) { return retry_training(api, id); }));
  // Like generate_report, this answers finished JSON text rather than a JSON value.
  d.add_task("training_file",
             with_argument<Uuid>("id", [&api](const Uuid& id) { return training_file(api, id); }));
}

}  // namespace

// No command name occurs in two groups, so the groups do not depend on the order of these calls.
void register_workflow_commands(Dispatcher& dispatcher, const WorkflowServices& services) {
  register_report_commands(dispatcher, services);
  register_template_commands(dispatcher, services);
  register_training_commands(dispatcher, services);
}

}  // namespace quillora
