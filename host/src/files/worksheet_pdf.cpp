#include "files/worksheet_pdf.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <exception>
#include <string>

#include "files/capped_stream_filters.hpp"
#include "files/prepare_staged_file.hpp"

namespace quillora {
namespace {

CommandError unreadable() {
  return {"unsupported_file", "O PDF selecionado é inválido ou protegido por senha."};
}
CommandError password_protected() {
  return {"unsupported_file", "PDF protegido por senha não é compatível."};
}
CommandError page_count_refused() {
  return {"invalid_file", "Cada PDF deve ter entre 1 e " + std::to_string(kMaxPdfPages) + " páginas."};
}

// "Encrypt" counts when it refers to an object of the document that is a dictionary.
bool trailer_names_encryption(QPDF& pdf) {
  try {
    QPDFObjectHandle trailer = pdf.getTrailer();
    if (!trailer.isDictionary()) return false;
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    return encrypt.isIndirect() && encrypt.isDictionary();
  } catch (const std::exception&) {
    return false;
  }
}

enum class Verdict { pages, unreadable, protected_pdf };

}  // namespace

CmdResult<std::uint64_t> check_worksheet_pdf(std::string_view bytes) {
  pdf_load::install_capped_filters();
  // Per stream the Part's 12 MiB; the whole load may unpack four times that, so that many
  // small bombs cannot add up to minutes of inflation.
  pdf_load::InflateBudget budget{kMaxStagedBytes, 4 * kMaxStagedBytes};
  pdf_load::BudgetScope scope(budget);
  Verdict verdict = Verdict::unreadable;
  std::uint64_t pages = 0;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // Recovery stays on: exporters write offsets a few bytes off, or a line before the
    // cross-reference data, and every viewer opens such files. What it cannot rebuild throws.
    pdf.processMemoryFile("worksheet", bytes.data(), bytes.size(), nullptr);
    if (!budget.tripped()) {
      if (pdf.isEncrypted() || trailer_names_encryption(pdf)) {
        verdict = Verdict::protected_pdf;
      } else {
        pages = pdf.getAllPages().size();
        verdict = Verdict::pages;
      }
    }
  } catch (const std::exception&) {
    verdict = Verdict::unreadable;
  }
  // Objects the reader could not unpack (past a limit, or damaged) read as null; a document
  // whose structure needed them is refused as unreadable rather than counted.
  if (budget.tripped()) verdict = Verdict::unreadable;
  switch (verdict) {
    case Verdict::unreadable: return unreadable();
    case Verdict::protected_pdf: return password_protected();
    case Verdict::pages: break;
  }
  if (pages == 0 || pages > kMaxPdfPages) return page_count_refused();
  return pages;
}

}  // namespace quillora
