#pragma once
// Report PDFs the service sent, kept in memory under random handles so the web view can show
// them and the physician can save a copy. At most four; the oldest goes first.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "error/command_error.hpp"
#include "util/uuid.hpp"

namespace quillora {

inline constexpr std::size_t kPdfStoreCapacity = 4;
inline constexpr std::string_view kPdfUrlPrefix = "quillora-pdf://localhost/";

// A report PDF as read from the service's reply.
struct ReportPdf {
  Uuid report_id;
  std::string bytes;
  std::optional<std::int64_t> charged_cents;
  std::optional<std::int64_t> balance_cents;
};

// What generating or reopening a report answers.
struct IssuedReport {
  Uuid handle;
  std::string url;
  Uuid report_id;
  std::string file_name;
  std::optional<std::int64_t> charged_cents;
  std::optional<std::int64_t> balance_cents;

  // {"handle","url","reportId","fileName","chargedCents","balanceCents"} in that order.
  std::string to_json_text() const;
};

using PdfBytes = std::shared_ptr<const std::string>;

class PdfStore {
 public:
  CmdResult<IssuedReport> insert(ReportPdf pdf);
  CmdResult<PdfBytes> get(const Uuid& handle) const;
  CmdResult<std::string> file_name(const Uuid& handle) const;
  CmdResult<void> remove(const Uuid& handle);

 private:
  // Tests break the store as a write section that failed half-way would.
  friend struct PdfStoreTestAccess;
  struct StoredPdf {
    std::string file_name;
    PdfBytes bytes;
  };
  mutable std::shared_mutex lock_;
  // Set when a write section failed half-way: the store is then unusable for good.
  bool poisoned_ = false;
  std::deque<Uuid> order_;
  std::unordered_map<Uuid, StoredPdf> entries_;
};

namespace pdf_errors {
CommandError unavailable();
CommandError not_found();
}  // namespace pdf_errors

}  // namespace quillora
