#pragma once
// The one state the shell manages for the life of the process; commands borrow it.
#include <memory>
#include <string_view>

#include "api/api_client.hpp"
#include "dictation/dictation_slot.hpp"
#include "error/command_error.hpp"
#include "files/staged_file_store.hpp"
#include "http/network_change_watch.hpp"
#include "logo/staged_logo_store.hpp"
#include "page_keep/page_keep.hpp"
#include "pdf/pdf_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

struct AppState {
  std::unique_ptr<ApiClient> api;
  // The client's kept connections go when the network changes.
  std::unique_ptr<http::NetworkChangeWatch> network_watch;
  DictationSlot dictation;
  PdfStore pdf_store;
  StagedFileStore staged_files;  // exam files picked and not discarded
  StagedLogoStore staged_logos;  // the clinic logo picked last, until uploaded
  PageKeep page_keep;            // the page's copy of its state, for a page loaded again
  // Set by the shell before the first command; tests put a scripted double here.
  std::shared_ptr<FileDialogs> dialogs;

  // Refuses a blank address ("A URL segura do Quillora não foi configurada neste pacote.")
  // before the client checks the rest of it.
  static CmdResult<std::unique_ptr<AppState>> create(std::string_view api_base_url,
                                                     std::shared_ptr<SecureStore> store,
                                                     http::Settings settings = default_http_settings());
};

}  // namespace quillora
