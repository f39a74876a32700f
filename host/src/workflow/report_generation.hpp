#pragma once
// Issuing a report: the one report command where money moves. The service issues and charges
// the report and answers its PDF, which the host keeps for the viewer.
#include <string>

#include "api/api_client.hpp"
#include "pdf/pdf_store.hpp"
#include "workflow/report_inputs.hpp"

namespace quillora {

// For every failure after a 2xx reply (no usable PDF, the PDF store): the report is issued and
// maybe charged, so the physician is told to fetch the copy from the history instead of
// generating again.
CommandError report_issued_unavailable_error();

// The IssuedReport's JSON text, or the first failure: context, pairs, body, request, reply,
// store. Nothing is sent when the context or a pair is refused.
CmdResult<std::string> generate_report(ApiClient& api, PdfStore& pdf_store, const GenerateReportInput& input);

}  // namespace quillora
