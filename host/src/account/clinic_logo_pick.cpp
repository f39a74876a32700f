/*
 * Lets the physician choose one image, prepares it and stages the result under a fresh random id,
 * which the page hands back to upload it. The store is touched only after reading and preparing
 * have succeeded, so a cancelled or refused pick leaves the earlier logo staged.
 */
#include <nlohmann/json.hpp>

#include "account/clinic_logo.hpp"
#include "files/picked_file.hpp"
#include "images/data_url.hpp"
#include "json/write.hpp"
#include "logo/prepare_logo.hpp"

namespace quillora::account {

OpenDialogOptions clinic_logo_dialog_options() {
  return {
      "Selecionar logomarca da clínica", {{"Imagens compatíveis", {"jpg", "jpeg", "png", "webp"}}}, false};
}

CmdResult<std::string> pick_clinic_logo(FileDialogs* dialogs, StagedLogoStore& staged_logos) {
  if (!dialogs) return CommandError("internal_error", "Não foi possível concluir esta ação.");
  const auto picked = dialogs->pick_files(clinic_logo_dialog_options());
  if (!picked || picked->empty()) return std::string("null");
  const std::string& path = picked->front();

  // The size is asked first so that a file too large is never loaded.
  const auto size = picked_file_size(path);
  // Only a known size can be too large; an unknown size and an empty file both end as an invalid
  // logo.
  if (size && *size > kMaxLogoPickBytes) return logo_pick_too_large();
  if (!size || *size == 0) return invalid_logo_error();
  auto bytes = read_picked_file(path, kMaxLogoPickBytes);
  if (!bytes) return invalid_logo_error();

  auto prepared = prepare_logo(*bytes);
  if (!prepared) return std::move(prepared).error();

  const Uuid id = Uuid::random_v4();
  // Built before the staging call, which moves the bytes and the file name out of the prepared
  // logo.
  json::ordered_json view = {
      {"id", id.to_string()},
      {"fileName", prepared->file_name},
      {"outputBytes", static_cast<std::uint64_t>(prepared->bytes.size())},
      {"width", prepared->width},
      {"height", prepared->height},
      {"previewDataUrl", images::data_url(prepared->mime, prepared->bytes)},
  };
  staged_logos.replace_all(id, StagedLogo{std::move(prepared->bytes), std::move(prepared->file_name),
                                          std::string(prepared->mime)});
  return json::write(view);
}

}  // namespace quillora::account
