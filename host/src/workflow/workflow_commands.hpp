#pragma once
// The report workflow's commands: context checks, worksheet reading, review, generation,
// builder, history, templates and training.
namespace quillora {

class Dispatcher;

void register_workflow_commands(Dispatcher& dispatcher);

}  // namespace quillora
