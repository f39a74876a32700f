/*
 * Keeps report PDFs in a map by handle, with a deque recording insertion order for eviction.
 * insert and remove lock exclusively and must change both containers together, while get and
 * file_name share the lock. An insert that throws midway poisons the store, and these four calls
 * then answer unavailable.
 */
#include "pdf/pdf_store.hpp"

#include <algorithm>
#include <mutex>

#include "json/write.hpp"

namespace quillora {

namespace pdf_errors {
CommandError unavailable() {
  return {"pdf_store_unavailable", "O visualizador de PDF não respondeu. Tente abrir o laudo novamente."};
}
CommandError not_found() {
  return {"pdf_not_found", "Este PDF não está mais disponível. Abra-o novamente pelo Histórico."};
}
}  // namespace pdf_errors

std::string IssuedReport::to_json_text() const {
  json::ordered_json out = json::ordered_json::object();
  out["handle"] = handle.to_string();
  out["url"] = url;
  out["reportId"] = report_id.to_string();
  out["fileName"] = file_name;
  // An absent amount stays in the object as null, so its key is still there.
  out["chargedCents"] = charged_cents ? json::ordered_json(*charged_cents) : json::ordered_json(nullptr);
  out["balanceCents"] = balance_cents ? json::ordered_json(*balance_cents) : json::ordered_json(nullptr);
  return json::write(out);
}

CmdResult<IssuedReport> PdfStore::insert(ReportPdf pdf) {
  const Uuid handle = Uuid::random_v4();
  IssuedReport issued{handle,
                      std::string(kPdfUrlPrefix) + handle.to_string(),
                      pdf.report_id,
                      "laudo-" + pdf.report_id.to_string() + ".pdf",
                      pdf.charged_cents,
                      pdf.balance_cents};
  // Done before locking, so readers do not wait for it and a failed allocation leaves the store
  // untouched.
  auto bytes = std::make_shared<const std::string>(std::move(pdf.bytes));
  std::unique_lock lock(lock_);
  if (poisoned_) return pdf_errors::unavailable();
  try {
    // With four kept, the fifth insert evicts the first. Reading a PDF does not move it back in
    // the order.
    while (order_.size() >= kPdfStoreCapacity) {
      entries_.erase(order_.front());
      order_.pop_front();
    }
    order_.push_back(handle);
    entries_.emplace(handle, StoredPdf{issued.file_name, std::move(bytes)});
  } catch (...) {
    poisoned_ = true;  // order and entries may no longer agree
    return pdf_errors::unavailable();
  }
  return issued;
}

CmdResult<PdfBytes> PdfStore::get(const Uuid& handle) const {
  std::shared_lock lock(lock_);
  if (poisoned_) return pdf_errors::unavailable();
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return pdf_errors::not_found();
  return it->second.bytes;
}

CmdResult<std::string> PdfStore::file_name(const Uuid& handle) const {
  std::shared_lock lock(lock_);
  if (poisoned_) return pdf_errors::unavailable();
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return pdf_errors::not_found();
  return it->second.file_name;
}

CmdResult<void> PdfStore::remove(const Uuid& handle) {
  std::unique_lock lock(lock_);
  if (poisoned_) return pdf_errors::unavailable();
  // Erasing an unknown handle does nothing and still succeeds, so a PDF may be discarded twice or
  // after its eviction.
  entries_.erase(handle);
  // The order must lose the handle too, or a discarded PDF would go on counting towards the four.
  order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
  return {};
}

}  // namespace quillora
