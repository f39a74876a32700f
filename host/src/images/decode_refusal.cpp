/*
 * Turns a decoding failure into the error shown to the user, with one fixed text for each cause
 * except an unreadable header.
 */
#include "images/decode_refusal.hpp"

#include <utility>

namespace quillora::images {

CommandError decode_refusal(DecodeFailure failure, CommandError unreadable_header) {
  switch (failure) {
    // Leaves the switch for the caller's text below, which also answers a value outside the
    // enumeration.
    case DecodeFailure::header: break;
    case DecodeFailure::limits:
      return {"unsupported_file",
              "A imagem é grande demais para ser preparada. Reduza a resolução e tente novamente."};
    case DecodeFailure::animated:
      return {"unsupported_file", "WebP animado não é compatível. Use uma imagem estática."};
    case DecodeFailure::depth:
      return {"unsupported_file", "JPEG de 12 bits não é compatível. Salve a imagem como JPEG de 8 bits."};
    case DecodeFailure::pixels:
      return {"unsupported_file", "A imagem está danificada ou incompleta e não pôde ser lida."};
  }
  return unreadable_header;
}

}  // namespace quillora::images
