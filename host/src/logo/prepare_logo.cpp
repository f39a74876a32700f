/*
 * Takes the raw bytes of a picked image through checks, decoding, re-encoding and a final size
 * check, and returns either the finished logo or a CommandError. The cheap refusals come first, so
 * empty, oversized or unrecognised input never reaches the decoder.
 */
#include "logo/prepare_logo.hpp"

#include <new>
#include <optional>

#include "images/decode_refusal.hpp"
#include "images/image_decoder.hpp"
#include "images/jpeg_encoder.hpp"
#include "images/png_encoder.hpp"

namespace quillora {
namespace {

CommandError unsupported_logo() {
  return {"unsupported_file", "Use uma logomarca JPEG, PNG ou WebP. SVG não é aceito por segurança."};
}

}  // namespace

CommandError logo_pick_too_large() {
  return {"invalid_file", "A logomarca escolhida excede 20 MB. Escolha uma imagem menor."};
}

CommandError invalid_logo_error() { return {"invalid_file", "Não foi possível preparar essa logomarca."}; }

// The bound is inclusive: 2097152 bytes pass, 2097153 do not. Zero bytes are refused with the same
// error.
CmdResult<void> check_prepared_logo_size(std::size_t encoded_bytes) {
  if (encoded_bytes == 0 || encoded_bytes > kMaxClinicLogoBytes) {
    return CommandError("logo_too_large",
                        "A logomarca preparada excede 2 MB. Escolha uma imagem mais simples.");
  }
  return {};
}

CmdResult<PreparedLogo> prepare_logo(std::string_view bytes) {
  if (bytes.empty()) return invalid_logo_error();
  if (bytes.size() > kMaxLogoPickBytes) return logo_pick_too_large();
  const auto format = images::guess_image_format(bytes);
  if (!format) return unsupported_logo();
  // Running out of memory while decoding or encoding becomes an ordinary refusal; other exception
  // types pass through to the caller.
  try {
    auto image = images::decode_upright(bytes, *format, kLogoSide);
    if (!image) return images::decode_refusal(image.error(), unsupported_logo());
    PreparedLogo logo;
    // Taken from the decoded image, so these describe the upright, fitted picture and not the
    // picked file.
    logo.width = image->width();
    logo.height = image->height();
    // By layout, not by the pixels: an RGBA file stays PNG even when every pixel is opaque.
    if (images::has_alpha(image->layout())) {
      auto png = images::encode_png(*image);
      if (!png) return invalid_logo_error();
      logo.bytes = std::move(*png);
      logo.file_name = "logo.png";
      logo.mime = "image/png";
    } else {
      auto jpeg = images::encode_jpeg(*image, kLogoJpegQuality);
      if (!jpeg) return invalid_logo_error();
      logo.bytes = std::move(jpeg).value();
      logo.file_name = "logo.jpg";
      logo.mime = "image/jpeg";
    }
    // Fitting the sides does not guarantee the byte limit: 800 × 800 RGBA at 8 bits is 2560000
    // bytes before compression, so a PNG that compresses poorly can still exceed 2097152.
    if (auto size = check_prepared_logo_size(logo.bytes.size()); !size) return std::move(size).error();
    return logo;
  } catch (const std::bad_alloc&) {
    return invalid_logo_error();
  }
}

}  // namespace quillora
