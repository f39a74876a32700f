// The report PDF written by the demo service, so that an issued report opens in the viewer
// with its patient and kind on the page: one page, or more when the demo is asked for long copies.
#pragma once

#include <string>
#include <vector>

namespace quillora::fake::demo {

struct ReportPage {
  std::string title;  // the report kind's title
  std::string patient_name;
  std::vector<std::string> lines;  // measurements, conclusion, issue date
};

// A valid PDF 1.4 of A4 pages in Helvetica. Text is UTF-8; what Latin-1 cannot show becomes
// "?". One page is the report; with more, each further page repeats its lines under a
// continuation heading, and every page says its number.
std::string write_report_pdf(const ReportPage& page, int page_count = 1);

}  // namespace quillora::fake::demo
