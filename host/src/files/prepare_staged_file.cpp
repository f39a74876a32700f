#include "files/prepare_staged_file.hpp"

#include <new>

#include "files/staged_file_name.hpp"
#include "files/worksheet_pdf.hpp"
#include "images/area_resize.hpp"
#include "images/data_url.hpp"
#include "images/decode_refusal.hpp"
#include "images/image_decoder.hpp"
#include "images/image_format.hpp"
#include "images/jpeg_encoder.hpp"

namespace quillora {

namespace file_errors {
CommandError selection_limits() {
  return {"invalid_file", "Selecione até 5 imagens ou PDFs, somando no máximo 12 MB."};
}
CommandError unsupported_image() {
  return {"unsupported_file",
          "Use imagens JPEG, PNG ou WebP, ou arquivos PDF. HEIC/HEIF ainda não é compatível no "
          "desktop."};
}
}  // namespace file_errors

namespace {

// Readers look for the header within the first 1,024 bytes: some exporters put a line break
// or other bytes before it. A file that starts as an image is an image whatever follows.
constexpr std::size_t kPdfHeaderWindow = 1024;

bool is_pdf(std::string_view bytes) {
  if (images::guess_image_format(bytes)) return false;
  return bytes.substr(0, kPdfHeaderWindow).find("%PDF-") != std::string_view::npos;
}

CmdResult<PreparedFile> prepare_pdf(std::string_view bytes, std::string picked_name) {
  if (bytes.size() > kMaxStagedBytes) return file_errors::selection_limits();
  auto pages = check_worksheet_pdf(bytes);
  if (!pages) return std::move(pages).error();
  PreparedFile out;
  out.bytes.assign(bytes);
  out.file_name = std::move(picked_name);
  out.mime = "application/pdf";
  out.kind = "pdf";
  out.page_count = *pages;
  return out;
}

CmdResult<PreparedFile> prepare_image(std::string_view bytes, std::string_view picked_name) {
  if (bytes.empty() || bytes.size() > kMaxStagedBytes) return file_errors::selection_limits();
  const auto format = images::guess_image_format(bytes);
  if (!format) return file_errors::unsupported_image();
  // Decoding, the turn and the fit to 2000 happen in one pass (the JPEG decoder reduces at
  // a DCT scale that still covers 2000 first).
  auto stored = images::decode_upright(bytes, *format, kStagedImageSide);
  if (!stored) return images::decode_refusal(stored.error(), file_errors::unsupported_image());
  auto jpeg = images::encode_jpeg(*stored, kStagedJpegQuality);
  if (!jpeg) return std::move(jpeg).error();
  const std::uint32_t width = stored->width(), height = stored->height();
  const images::Image preview = images::fit_within(std::move(stored).value(), kPreviewSide);
  auto preview_jpeg = images::encode_jpeg(preview, kPreviewJpegQuality);
  if (!preview_jpeg) return std::move(preview_jpeg).error();

  PreparedFile out;
  out.bytes = std::move(jpeg).value();
  out.file_name = staged_file_name(picked_name);
  out.mime = "image/jpeg";
  out.kind = "image";
  out.width = width;
  out.height = height;
  out.preview_data_url = images::data_url("image/jpeg", *preview_jpeg);
  return out;
}

}  // namespace

CmdResult<PreparedFile> prepare_staged_file(std::string_view bytes, std::string picked_name) {
  try {
    if (is_pdf(bytes)) return prepare_pdf(bytes, std::move(picked_name));
    return prepare_image(bytes, picked_name);
  } catch (const std::bad_alloc&) {
    return images::image_processing_failed();
  }
}

}  // namespace quillora
