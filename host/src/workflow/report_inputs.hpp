#pragma once
// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// The report records the review screen sends under "input", keyed by the service's snake
// case names, and the template the service keeps. Written back as the request body: every
// field, sorted, absent ones as null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.hpp"
#include "json/write.hpp"
#include "workflow/record_uuid.hpp"

// clang-format off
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
  std::optional<RecordUuid> clinic_id;  // An array of eight leaves the clinic out.

  static constexpr std::string_view record_name = "GenerateReportInput";
  static constexpr auto fields() {
    using R = GenerateReportInput;
    return std::make_tuple(
        json::field("emission_id", &R::emission_id),
        json::field("context", &R::context),
        json::field("extracted", &R::extracted),
        json::field("extracted_original", &R::extracted_original),
        json::field("extraction_proof", &R::extraction_proof),
        json::field("conclusion_override", &R::conclusion_override),
        json::field("supersedes_report_id", &R::supersedes_report_id),
        json::field("rectification", &R::rectification),
        json::field_with_default("clinic_id", &R::clinic_id));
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
    using R = ValidateReportInput;
    return std::make_tuple(
        json::field("context", &R::context),
        json::field("extracted", &R::extracted),
        json::field("conclusion_override", &R::conclusion_override),
        json::field("supersedes_report_id", &R::supersedes_report_id),
        json::field_with_default("clinic_id", &R::clinic_id));
  }
};

struct ReportDataInput {
  json::json context;
  json::json extracted;

  static constexpr std::string_view record_name = "ReportDataInput";
  static constexpr auto fields() {
    using R = ReportDataInput;
    return std::make_tuple(
        json::field("context", &R::context),
        json::field("extracted", &R::extracted));
  }
};

struct TemplateInput {
  std::optional<RecordUuid> id;  // none: a new template
  std::optional<std::int32_t> revision;
  std::string name;
  std::string report_kind;
  std::string body;

  static constexpr std::string_view record_name = "TemplateInput";
  static constexpr auto fields() {
    using R = TemplateInput;
    return std::make_tuple(
        json::field("id", &R::id),
        json::field("revision", &R::revision),
        json::field("name", &R::name),
        json::field("report_kind", &R::report_kind),
        json::field("body", &R::body));
  }
};

}  // namespace quillora
// clang-format on
