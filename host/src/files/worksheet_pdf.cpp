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
// Opened with the empty password, as owner-password files (copying or printing restricted)
// are: the bytes are staged as they came, still encrypted, so it is refused with what is true.
CommandError restricted() {
  return {"unsupported_file",
          "Este PDF abre sem senha, mas é criptografado pelo autor e não pode ser enviado assim. Use "
          "uma cópia do arquivo sem criptografia."};
}
CommandError pages_unreadable() {
  return {"unsupported_file", "O PDF selecionado está danificado: não foi possível ler suas páginas."};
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

// The page tree is reachable when the catalogue's "Pages" is a dictionary; an empty one is a
// document without pages, not a damaged one.
bool page_tree_reachable(QPDF& pdf) {
  try {
    return pdf.getRoot().getKey("/Pages").isDictionary();
  } catch (const std::exception&) {
    return false;
  }
}

// A PDF ends with its end-of-file marker; readers look for it in the last 1,024 bytes, which
// leaves room for the padding some tools append. A file cut short has lost it with its last
// pages, and the reader's recovery would count only the pages that are left (qpdf 12 rebuilds
// a trailer where 11 gave up), so it is refused rather than read as whole.
bool ends_with_end_marker(std::string_view bytes) {
  constexpr std::size_t kTail = 1024;
  const std::string_view tail = bytes.substr(bytes.size() > kTail ? bytes.size() - kTail : 0);
  return tail.find("%%EOF") != std::string_view::npos;
}

enum class Verdict { pages, unreadable, password, restricted, damaged_pages };

}  // namespace

CmdResult<std::uint64_t> check_worksheet_pdf(std::string_view bytes) {
  if (!ends_with_end_marker(bytes)) return unreadable();
  pdf_load::install_capped_filters();
  // Per stream the staged file's own 12 MiB cap; the whole load may unpack four times that,
  // so that many small bombs cannot add up to minutes of inflation.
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
      if (pdf.isEncrypted()) {
        verdict = Verdict::restricted;
      } else if (trailer_names_encryption(pdf)) {
        verdict = Verdict::password;
      } else {
        verdict = Verdict::damaged_pages;
        pages = pdf.getAllPages().size();
        if (pages > 0 || page_tree_reachable(pdf)) verdict = Verdict::pages;
      }
    }
  } catch (const QPDFExc& e) {
    // Opening needs a password the physician would have to type; the reader tried the empty one.
    if (verdict == Verdict::unreadable && e.getErrorCode() == qpdf_e_password) verdict = Verdict::password;
    // qpdf 12 refuses to open a document whose catalogue leads to no page tree, which qpdf 11
    // opened (and page_tree_reachable then finds): the same damage, told the same way.
    if (verdict == Verdict::unreadable && e.getErrorCode() == qpdf_e_damaged_pdf &&
        e.getMessageDetail().find("page tree") != std::string::npos) {
      verdict = Verdict::damaged_pages;
    }
  } catch (const std::exception&) {
    // A failure while the pages were listed keeps that verdict: the document itself opened.
  }
  // Objects the reader could not unpack (past a limit, or damaged) read as null; a document
  // whose structure needed them is refused as unreadable rather than counted.
  if (budget.tripped()) verdict = Verdict::unreadable;
  switch (verdict) {
    case Verdict::unreadable: return unreadable();
    case Verdict::password: return password_protected();
    case Verdict::restricted: return restricted();
    case Verdict::damaged_pages: return pages_unreadable();
    case Verdict::pages: break;
  }
  if (pages == 0 || pages > kMaxPdfPages) return page_count_refused();
  return pages;
}

}  // namespace quillora
