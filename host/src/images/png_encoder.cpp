/*
 * Encodes a picture as a PNG in memory through libspng and returns the bytes as a string, or
 * nullopt when it is empty or a step fails. The header is derived from the picture's layout, and
 * the pixels are then passed in unconverted.
 */
#include "images/png_encoder.hpp"

#include <spng.h>

#include <cstdlib>

namespace quillora::images {
namespace {

std::uint8_t colour_type(PixelLayout layout) {
  switch (channel_count(layout)) {
    case 1: return SPNG_COLOR_TYPE_GRAYSCALE;
    case 2: return SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    case 3: return SPNG_COLOR_TYPE_TRUECOLOR;
    default: return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  }
}

// Frees the encoder on every return path.
struct Context {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  ~Context() {
    if (ctx) spng_ctx_free(ctx);
  }
};

}  // namespace

std::optional<std::string> encode_png(const Image& image) {
  if (image.empty()) return std::nullopt;
  Context c;
  if (!c.ctx) return std::nullopt;
  // Without this option there would be no internal buffer for spng_get_png_buffer to hand over.
  spng_set_option(c.ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(c.ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
  spng_ihdr ihdr{};
  ihdr.width = image.width();
  ihdr.height = image.height();
  // One-byte samples give depth 8, two-byte samples 16. Depth and colour type must match the pixel
  // data, because SPNG_FMT_PNG takes it as the header describes it.
  ihdr.bit_depth = static_cast<std::uint8_t>(sample_bytes(image.layout()) * 8);
  ihdr.color_type = colour_type(image.layout());
  if (spng_set_ihdr(c.ctx, &ihdr) != 0) return std::nullopt;

  // libspng takes 16-bit samples in host byte order and writes them most significant first.
  if (spng_encode_image(c.ctx, image.data(), image.size_bytes(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
    return std::nullopt;
  }
  std::size_t length = 0;
  int error = 0;
  // Ownership of the buffer passes to the caller here, so it is released with free, separately
  // from the context.
  void* png = spng_get_png_buffer(c.ctx, &length, &error);
  if (!png || error != 0) {
    std::free(png);
    return std::nullopt;
  }
  std::string out(static_cast<const char*>(png), length);
  std::free(png);
  return out;
}

}  // namespace quillora::images
