#pragma once
// Puts a PdfStore in the state a write section leaves when it fails half-way (out of memory):
// every later call answers "pdf_store_unavailable".
#include "pdf/pdf_store.hpp"

namespace quillora {

struct PdfStoreTestAccess {
  static void break_store(PdfStore& store) { store.poisoned_ = true; }
};

}  // namespace quillora
