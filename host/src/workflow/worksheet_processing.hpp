#pragma once
// Handing an exam's staged worksheet files and its report context to the service, which reads
// the exam data from them.
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "api/api_client.hpp"
#include "files/staged_file_store.hpp"

namespace quillora {

// One multipart POST to "process-worksheet": an "image" part per id, in their order, then
// the context as compact JSON text. The staged files stay staged whatever the outcome.
CmdResult<nlohmann::json> process_worksheet(ApiClient& api, StagedFileStore& staged_files,
                                            const std::vector<Uuid>& ids, const nlohmann::json& context);

}  // namespace quillora
