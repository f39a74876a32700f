// A one-page report PDF written by the demo service, so that an issued report opens in the
// viewer with its patient and kind on the page.
#pragma once

#include <string>
#include <vector>

namespace quillora::fake::demo {

struct ReportPage {
  std::string title;  // the report kind's title
  std::string patient_name;
  std::vector<std::string> lines;  // measurements, conclusion, issue date
};

// A valid PDF 1.4 of one A4 page in Helvetica. Text is UTF-8; what Latin-1 cannot show
// becomes "?".
std::string write_report_pdf(const ReportPage& page);

}  // namespace quillora::fake::demo
