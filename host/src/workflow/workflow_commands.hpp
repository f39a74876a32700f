#pragma once
// The report workflow's commands: context checks, worksheet reading, review, generation,
// builder, history, templates and training.
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "files/staged_file_store.hpp"
#include "pdf/pdf_store.hpp"

namespace quillora {

struct WorkflowServices {
  ApiClient& api;
  StagedFileStore& staged_files;  // the exam files that a worksheet, template or training takes
  PdfStore& pdf_store;            // where an issued report's PDF is kept for the viewer
};

void register_workflow_commands(Dispatcher& dispatcher, const WorkflowServices& services);

}  // namespace quillora
