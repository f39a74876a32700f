/*
 * Connects each subsystem's commands to the parts of the shared state they need. Some parts go to
 * several subsystems, which is how they cooperate: staged files picked by the file commands are
 * read by the workflow ones, and the dictation slot is shared by the core, session and dictation
 * commands.
 */
#include "app/register_all.hpp"

#include "account/account_commands.hpp"
#include "app/app_state.hpp"
#include "app/core_commands.hpp"
#include "dictation/dictation_commands.hpp"
#include "files/file_commands.hpp"
#include "page_keep/page_keep_commands.hpp"
#include "pdf/pdf_commands.hpp"
#include "schema/schema_commands.hpp"
#include "session/session_commands.hpp"
#include "workflow/workflow_commands.hpp"

namespace quillora {

// `state.api` is dereferenced here, so it must be set beforehand. If two subsystems register the
// same name, the later line wins.
void register_all_commands(Dispatcher& dispatcher, AppState& state) {
  register_core_commands(dispatcher, {state.dictation});
  register_session_commands(dispatcher, {*state.api, state.dictation});
  register_schema_commands(dispatcher, {*state.api});
  register_pdf_commands(dispatcher, {*state.api, state.pdf_store, state.dialogs});
  register_file_commands(dispatcher, {state.staged_files, state.dialogs});
  register_workflow_commands(dispatcher, {*state.api, state.staged_files, state.pdf_store});
  register_account_commands(dispatcher, {*state.api, state.staged_logos, state.dialogs});
  register_dictation_commands(dispatcher, {*state.api, state.dictation});
  register_page_keep_commands(dispatcher, {*state.api, state.page_keep});
}

}  // namespace quillora
