// An account with years of records, for measuring the lists at the size a physician reaches:
// patients, clinics beside the demo's own, and reports older than the demo's one.
#pragma once

#include <cstddef>

#include "account_book.hpp"
#include "report_book.hpp"

namespace quillora::fake::demo {

// A tenth of the patients' names hold "mari", as a common name's search finds.
void seed_patients(AccountRecords& records, std::size_t count);
void seed_clinics(AccountRecords& records, std::size_t count);
// Reports issued over the days before today, newest last; their copies are written when asked.
void seed_reports(Desk& desk, const AccountRecords& records, std::size_t count);

}  // namespace quillora::fake::demo
