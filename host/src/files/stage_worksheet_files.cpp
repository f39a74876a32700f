#include "files/stage_worksheet_files.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "files/picked_file.hpp"
#include "files/prepare_staged_file.hpp"
#include "json/write.hpp"

// The view's keys in the order the page reads them; the header stays free of JSON.
template <>
struct quillora::json::RecordSpec<quillora::StagedFileView> {
  using V = quillora::StagedFileView;
  static constexpr std::string_view name = "StagedFileView";
  static constexpr auto fields() {
    return std::make_tuple(
        field("id", &V::id), field("fileName", &V::file_name), field("outputBytes", &V::output_bytes),
        field("kind", &V::kind), nullable("width", &V::width), nullable("height", &V::height),
        nullable("pageCount", &V::page_count), nullable("previewDataUrl", &V::preview_data_url));
  }
};

namespace quillora {
namespace {

CommandError not_staged() { return {"staged_file_not_found", "Selecione os arquivos do exame novamente."}; }

bool has_repeat(const std::vector<Uuid>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      if (ids[i] == ids[j]) return true;
    }
  }
  return false;
}

}  // namespace

OpenDialogOptions worksheet_dialog_options() {
  return {"Selecionar imagens ou arquivos PDF do exame",
          // HEIC and HEIF are listed so that an iPhone photo can be picked and its refusal read.
          {{"Imagens e PDF", {"jpg", "jpeg", "png", "webp", "pdf", "heic", "heif"}}},
          true};
}

CmdResult<std::vector<StagedFileView>> stage_worksheet_files(StagedFileStore& store, FileDialogs& dialogs,
                                                             const std::vector<Uuid>& current) {
  if (current.size() > kMaxStagedFiles || has_repeat(current)) return file_errors::selection_limits();
  const auto current_total = store.total_size(current);
  if (!current_total) return not_staged();

  const auto picked = dialogs.pick_files(worksheet_dialog_options());
  if (!picked) return std::vector<StagedFileView>{};
  if (picked->empty() || picked->size() + current.size() > kMaxStagedFiles) {
    return file_errors::selection_limits();
  }

  std::size_t total = *current_total;
  // The sizes on disk bound what is read; what stays staged is bounded by the prepared sizes,
  // since a re-encoded picture can come out larger than its source and a later upload takes
  // at most 12 MiB of staged files.
  std::size_t staged_total = *current_total;
  std::vector<PreparedFile> prepared;
  prepared.reserve(picked->size());
  for (const std::string& path : *picked) {
    const auto size = picked_file_size(path);
    if (!size || *size == 0 || *size > kMaxStagedBytes || total + *size > kMaxStagedBytes) {
      return file_errors::selection_limits();
    }
    // What this file may still add: the bound holds whatever the file does after the size
    // query (it may have grown).
    const std::size_t allowance = kMaxStagedBytes - total;
    auto bytes = read_picked_file(path, allowance);
    if (!bytes) return file_errors::selection_limits();
    auto name = picked_file_name(path);
    if (!name) return file_errors::selection_limits();
    total += bytes->size();
    auto file = prepare_staged_file(*bytes, std::move(*name));
    if (!file) return std::move(file).error();
    staged_total += file->bytes.size();
    if (staged_total > kMaxStagedBytes) return file_errors::selection_limits();
    prepared.push_back(std::move(file).value());
  }

  std::vector<StagedFileView> views;
  std::vector<std::pair<Uuid, StagedFile>> entries;
  views.reserve(prepared.size());
  entries.reserve(prepared.size());
  for (auto& file : prepared) {
    const Uuid id = Uuid::random_v4();
    views.push_back({id, file.file_name, file.bytes.size(), std::string(file.kind), file.width, file.height,
                     file.page_count, std::move(file.preview_data_url)});
    entries.emplace_back(
        id, StagedFile{std::move(file.bytes), std::move(file.file_name), std::string(file.mime)});
  }
  store.insert_all(std::move(entries));
  return views;
}

std::string staged_views_json(const std::vector<StagedFileView>& views) {
  return json::write(json::to_ordered(views));
}

}  // namespace quillora
