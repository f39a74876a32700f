#pragma once
// The report records that the review screen sends under "input", keyed by the service's snake
// case names. Written back as the request body: every field, sorted, absent ones as null.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/write.hpp"
#include "workflow/record_uuid.hpp"

namespace quillora {

struct GenerateReportInput {
  RecordUuid emission_id;
  json::json context;
  json::json extracted;
  std::optional<json::json> extracted_original;
  std::optional<std::string> extraction_proof;
  std::optional<std::string> conclusion_override;
  std::optional<RecordUuid> supersedes_report_id;
  std::optional<std::string> rectification;
  std::optional<RecordUuid> clinic_id;

  static constexpr std::string_view record_name = "GenerateReportInput";
  static constexpr auto fields() {
    using T = GenerateReportInput;
    return std::make_tuple(json::field("emission_id", &T::emission_id), json::field("context", &T::context),
                           json::field("extracted", &T::extracted),
                           json::field("extracted_original", &T::extracted_original),
                           json::field("extraction_proof", &T::extraction_proof),
                           json::field("conclusion_override", &T::conclusion_override),
                           json::field("supersedes_report_id", &T::supersedes_report_id),
                           json::field("rectification", &T::rectification),
                           // An array of eight leaves the clinic out.
                           json::field_with_default("clinic_id", &T::clinic_id));
  }
};

struct ValidateReportInput {
  json::json context;
  json::json extracted;
  std::optional<std::string> conclusion_override;
  std::optional<RecordUuid> supersedes_report_id;
  std::optional<RecordUuid> clinic_id;

  static constexpr std::string_view record_name = "ValidateReportInput";
  static constexpr auto fields() {
    using T = ValidateReportInput;
    return std::make_tuple(json::field("context", &T::context), json::field("extracted", &T::extracted),
                           json::field("conclusion_override", &T::conclusion_override),
                           json::field("supersedes_report_id", &T::supersedes_report_id),
                           json::field_with_default("clinic_id", &T::clinic_id));
  }
};

struct ReportDataInput {
  json::json context;
  json::json extracted;

  static constexpr std::string_view record_name = "ReportDataInput";
  static constexpr auto fields() {
    using T = ReportDataInput;
    return std::make_tuple(json::field("context", &T::context), json::field("extracted", &T::extracted));
  }
};

}  // namespace quillora
