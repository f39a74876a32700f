// PNG through libspng: its own side limits, chunk memory limits, and row-by-row decoding of
// non-interlaced files straight into the reduction. libspng hands every format but RAW over
// in host byte order, 16-bit samples included.
#include <spng.h>

#include <optional>
#include <string>

#include "images/colour_profile.hpp"
#include "images/decode_pipeline.hpp"
#include "images/exif_orientation.hpp"
#include "images/format_decoders.hpp"

namespace quillora::images {
namespace {

constexpr std::size_t kChunkLimit = std::size_t(16) << 20;
constexpr std::size_t kChunkCacheLimit = std::size_t(32) << 20;

struct Context {
  spng_ctx* ctx = spng_ctx_new(0);
  ~Context() {
    if (ctx) spng_ctx_free(ctx);
  }
};

struct Plan {
  PixelLayout layout;
  int format;
  int flags;
};

// The layout follows the file: palettes become RGB, a tRNS chunk becomes an alpha channel,
// grey stays grey, 16-bit samples stay 16-bit.
Plan plan_for(const spng_ihdr& ihdr, bool has_trns) {
  const bool wide = ihdr.bit_depth == 16;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      if (has_trns) {
        return wide ? Plan{PixelLayout::grey_alpha16, SPNG_FMT_GA16, SPNG_DECODE_TRNS}
                    : Plan{PixelLayout::grey_alpha8, SPNG_FMT_GA8, SPNG_DECODE_TRNS};
      }
      return wide ? Plan{PixelLayout::grey16, SPNG_FMT_PNG, 0} : Plan{PixelLayout::grey8, SPNG_FMT_G8, 0};
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      // The file's own layout: libspng makes GA8 and GA16 only from plain grey.
      return wide ? Plan{PixelLayout::grey_alpha16, SPNG_FMT_PNG, 0}
                  : Plan{PixelLayout::grey_alpha8, SPNG_FMT_PNG, 0};
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      return wide ? Plan{PixelLayout::rgba16, SPNG_FMT_RGBA16, 0}
                  : Plan{PixelLayout::rgba8, SPNG_FMT_RGBA8, 0};
    default:  // truecolour and indexed
      if (has_trns) {
        return wide ? Plan{PixelLayout::rgba16, SPNG_FMT_RGBA16, SPNG_DECODE_TRNS}
                    : Plan{PixelLayout::rgba8, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS};
      }
      return wide ? Plan{PixelLayout::rgb16, SPNG_FMT_PNG, 0} : Plan{PixelLayout::rgb8, SPNG_FMT_RGB8, 0};
  }
}

std::optional<Orientation> exif_orientation_of(spng_ctx* ctx) {
  spng_exif exif{};
  if (spng_get_exif(ctx, &exif) != 0 || !exif.data) return std::nullopt;
  return exif_orientation(std::string_view(exif.data, exif.length));
}

// iCCP comes before the image data; libspng inflates it within the chunk limits.
std::string icc_profile_of(spng_ctx* ctx) {
  spng_iccp iccp{};
  if (spng_get_iccp(ctx, &iccp) != 0 || !iccp.profile) return {};
  return std::string(iccp.profile, iccp.profile_len);
}

// The rows stop at the picture's end; the rest of the stream still holds the last IDAT's CRC
// and may hold an eXIf chunk, which PNG allows after the image data.
bool read_to_the_end(spng_ctx* ctx) { return spng_decode_chunks(ctx) == 0; }

}  // namespace

Result<Image, DecodeFailure> decode_png_upright(std::string_view bytes, std::uint32_t fit_side,
                                                const DecodeLimits& limits) {
  Context c;
  if (!c.ctx) return DecodeFailure::header;
  spng_set_image_limits(c.ctx, limits.max_width, limits.max_height);
  spng_set_chunk_limits(c.ctx, kChunkLimit, kChunkCacheLimit);
  if (spng_set_png_buffer(c.ctx, bytes.data(), bytes.size()) != 0) return DecodeFailure::header;
  spng_ihdr ihdr{};
  if (const int rc = spng_get_ihdr(c.ctx, &ihdr); rc != 0) {
    return (rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT) ? DecodeFailure::limits
                                                               : DecodeFailure::header;
  }
  spng_trns trns{};
  const bool has_trns = spng_get_trns(c.ctx, &trns) == 0;
  const Plan plan = plan_for(ihdr, has_trns);
  const Size stored{ihdr.width, ihdr.height};
  if (!detail::within_limits(stored, plan.layout, limits)) return DecodeFailure::limits;
  // The size needs the chunks before the image data: a file that ends among them is damaged.
  std::size_t decoded_size = 0;
  if (spng_decoded_image_size(c.ctx, plan.format, &decoded_size) != 0) return DecodeFailure::pixels;
  if (decoded_size > limits.max_bytes) return DecodeFailure::limits;

  // Only the chunks before the image data are known yet. Without an eXIf among them the rows
  // go through unturned and a late eXIf turns the result: the fit into a square does not
  // depend on the turn, and the reduction runs in stored orientation either way.
  const std::optional<Orientation> early = exif_orientation_of(c.ctx);
  const std::string icc_profile = icc_profile_of(c.ctx);
  const Orientation o = early.value_or(Orientation::normal);
  const Size target = detail::stored_target(stored, o, fit_side);
  const std::size_t stride = std::size_t(stored.width) * pixel_bytes(plan.layout);

  try {
    Image result;
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
      // Passes cover the whole picture: decode it whole, then reduce.
      Image whole(stored.width, stored.height, plan.layout);
      if (spng_decode_image(c.ctx, whole.data(), whole.size_bytes(), plan.format, plan.flags) != 0) {
        return DecodeFailure::pixels;
      }
      if (target == stored && o == Orientation::normal) {
        result = std::move(whole);
      } else {
        detail::UprightPipeline pipeline(stored, target, plan.layout, o);
        for (std::uint32_t y = 0; y < stored.height; ++y) pipeline.put_row(whole.row(y));
        result = pipeline.take();
      }
    } else {
      if (spng_decode_image(c.ctx, nullptr, 0, plan.format, plan.flags | SPNG_DECODE_PROGRESSIVE) != 0) {
        return DecodeFailure::pixels;
      }
      detail::UprightPipeline pipeline(stored, target, plan.layout, o);
      std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[stride]);
      for (std::uint32_t y = 0; y < stored.height; ++y) {
        const int rc = spng_decode_row(c.ctx, row.get(), stride);
        if (rc != 0 && !(rc == SPNG_EOI && y + 1 == stored.height)) return DecodeFailure::pixels;
        pipeline.put_row(row.get());
      }
      result = pipeline.take();
    }
    if (!read_to_the_end(c.ctx)) return DecodeFailure::pixels;
    if (!early) {
      const Orientation late = exif_orientation_of(c.ctx).value_or(Orientation::normal);
      if (late != Orientation::normal) result = apply_orientation(result, late);
    }
    if (!icc_profile.empty()) convert_to_srgb(result, icc_profile);
    return result;
  } catch (const std::bad_alloc&) {
    return DecodeFailure::pixels;
  }
}

}  // namespace quillora::images
