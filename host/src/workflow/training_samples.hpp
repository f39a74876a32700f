#pragma once
// Training samples: example reports that the physician sends for one report kind, from which
// the service builds a guide to follow the physician's style.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.hpp"
#include "files/staged_file_store.hpp"

namespace quillora {

inline constexpr std::size_t kMaxReportKindLength = 80;
inline constexpr std::size_t kMaxTrainingFileBytes = 12582912;  // 12 MiB

// 1 to 80 bytes of "0"-"9", "a"-"z" and "_": safe to write into a path as it is.
bool is_training_report_kind(std::string_view report_kind);

// GET "me/training/<kind>".
CmdResult<nlohmann::json> get_training(ApiClient& api, std::string_view report_kind);
// One to five staged files (repeats allowed) as "image" parts, no other part.
CmdResult<nlohmann::json> upload_training(ApiClient& api, StagedFileStore& staged_files,
                                          const std::vector<Uuid>& ids, std::string_view report_kind);
// POST "me/training-samples/<id>/retry" without a body.
CmdResult<nlohmann::json> retry_training(ApiClient& api, const Uuid& sample_id);
// The sample's bytes as {"base64", "mime_type"} JSON text.
CmdResult<std::string> training_file(ApiClient& api, const Uuid& sample_id);

// The media type answered for a sample: the reply's Content-Type when every byte of it is
// visible ASCII or a tab, else "application/octet-stream".
std::string training_media_type(const std::string* content_type);

}  // namespace quillora
