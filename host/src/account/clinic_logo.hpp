#pragma once
// The active clinic's logo: picked and prepared into the staged-logo store, uploaded from it,
// and any clinic's logo shown as a data URL.
#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/api_client.hpp"
#include "logo/staged_logo_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora::account {

// The only Content-Type values a downloaded logo may carry, compared byte for byte.
inline constexpr std::array<std::string_view, 3> kClinicLogoTypes = {"image/png", "image/jpeg", "image/webp"};

CommandError invalid_clinic_logo();  // a downloaded logo that cannot be shown

OpenDialogOptions clinic_logo_dialog_options();

// The PreparedLogoView as JSON text, or "null" when the dialog was cancelled. A logo staged
// before stays staged unless this pick prepared a new one.
CmdResult<std::string> pick_clinic_logo(FileDialogs* dialogs, StagedLogoStore& staged_logos);

// The service's reply to the upload. A failure leaves the logo staged for another try.
CmdResult<nlohmann::json> upload_clinic_logo(ApiClient& api, StagedLogoStore& staged_logos, const Uuid& id);

// "data:<type>;base64,<body>"; a reply over 2 MiB is never read past that bound.
CmdResult<std::string> clinic_logo_data_url(ApiClient& api, const Uuid& clinic_id);

}  // namespace quillora::account
