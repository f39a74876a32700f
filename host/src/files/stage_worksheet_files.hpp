#pragma once
// The work of `pick_worksheet_files`: the open dialog, then each picked file sized, read,
// prepared, and all of them staged together, or none.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/command_error.hpp"
#include "files/staged_file_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

struct StagedFileView {
  Uuid id;
  std::string file_name;
  std::uint64_t output_bytes = 0;
  std::string kind;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::uint64_t> page_count;
  std::optional<std::string> preview_data_url;
};

OpenDialogOptions worksheet_dialog_options();

// `current` names the files the front end still lists for this exam.
CmdResult<std::vector<StagedFileView>> stage_worksheet_files(StagedFileStore& store, FileDialogs& dialogs,
                                                             const std::vector<Uuid>& current);

// The compact JSON array, each object's keys in the order "id", "fileName", "outputBytes",
// "kind", "width", "height", "pageCount", "previewDataUrl".
std::string staged_views_json(const std::vector<StagedFileView>& views);

}  // namespace quillora
