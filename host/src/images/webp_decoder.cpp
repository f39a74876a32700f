// WebP through libwebp; the orientation comes from the RIFF container's EXIF chunk, the colour
// profile from its ICCP chunk.
#include <webp/decode.h>

#include <cstring>
#include <optional>
#include <string>

#include "images/colour_profile.hpp"
#include "images/decode_pipeline.hpp"
#include "images/exif_orientation.hpp"
#include "images/format_decoders.hpp"

namespace quillora::images {
namespace {

std::uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
         std::uint32_t(u[3]) << 24;
}

// Walks the chunks after "RIFF" size "WEBP" for the first one named `name`.
std::optional<std::string_view> riff_chunk(std::string_view bytes, std::string_view name) {
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view fourcc = bytes.substr(at, 4);
    const std::uint32_t size = le32(bytes.data() + at + 4);
    at += 8;
    if (size > bytes.size() - at) return std::nullopt;
    if (fourcc == name) return bytes.substr(at, size);
    at += size + (size & 1);
  }
  return std::nullopt;
}

// Alpha-free pictures are reduced by libwebp while it decodes, so the full-size picture is
// never held (a file of a few kilobytes may claim 8000 × 8000 pixels). Its rescaler averages
// the area each output pixel covers, partial pixels weighted by their share, like the
// reduction of the other formats. Pictures with alpha do not go this way: libwebp
// premultiplies lossless ones before scaling, and transparent pixels would lose the colour
// they store.
Result<Image, DecodeFailure> decode_reduced(const std::uint8_t* data, std::size_t size, Size target,
                                            Orientation orientation) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return DecodeFailure::pixels;
  Image reduced(target.width, target.height, PixelLayout::rgb8);
  config.options.use_scaling = 1;
  config.options.scaled_width = static_cast<int>(target.width);
  config.options.scaled_height = static_cast<int>(target.height);
  config.output.colorspace = MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reduced.data();
  config.output.u.RGBA.stride = static_cast<int>(reduced.stride());
  config.output.u.RGBA.size = reduced.size_bytes();
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return DecodeFailure::pixels;
  if (orientation == Orientation::normal) return reduced;
  return apply_orientation(reduced, orientation);
}

// The picture upright and fitted: reduced while it decodes where it has no alpha, else
// decoded whole and reduced after.
Result<Image, DecodeFailure> decode_picture(const std::uint8_t* data, std::size_t size, bool alpha,
                                            Size stored, Size target, Orientation orientation) {
  if (!alpha && !(target == stored)) return decode_reduced(data, size, target, orientation);
  const PixelLayout layout = alpha ? PixelLayout::rgba8 : PixelLayout::rgb8;
  Image whole(stored.width, stored.height, layout);
  const int stride = static_cast<int>(whole.stride());
  const std::uint8_t* done = alpha ? WebPDecodeRGBAInto(data, size, whole.data(), whole.size_bytes(), stride)
                                   : WebPDecodeRGBInto(data, size, whole.data(), whole.size_bytes(), stride);
  if (!done) return DecodeFailure::pixels;
  if (target == stored && orientation == Orientation::normal) return whole;
  detail::UprightPipeline pipeline(stored, target, layout, orientation);
  for (std::uint32_t y = 0; y < stored.height; ++y) pipeline.put_row(whole.row(y));
  return pipeline.take();
}

}  // namespace

Result<Image, DecodeFailure> decode_webp_upright(std::string_view bytes, std::uint32_t fit_side,
                                                 const DecodeLimits& limits) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK || features.width <= 0 ||
      features.height <= 0) {
    return DecodeFailure::header;
  }
  const PixelLayout layout = features.has_alpha ? PixelLayout::rgba8 : PixelLayout::rgb8;
  const Size stored{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
  if (!detail::within_limits(stored, layout, limits)) return DecodeFailure::limits;
  if (features.has_animation) return DecodeFailure::animated;

  std::optional<Orientation> orientation;
  if (const auto chunk = riff_chunk(bytes, "EXIF")) orientation = exif_orientation(*chunk);
  const Orientation o = orientation.value_or(Orientation::normal);
  const Size target = detail::stored_target(stored, o, fit_side);
  const std::string_view icc_profile = riff_chunk(bytes, "ICCP").value_or(std::string_view());
  try {
    auto picture = decode_picture(data, bytes.size(), features.has_alpha, stored, target, o);
    if (picture && !icc_profile.empty()) convert_to_srgb(*picture, icc_profile);
    return picture;
  } catch (const std::bad_alloc&) {
    return DecodeFailure::pixels;
  }
}

}  // namespace quillora::images
