/*
 * Decodes a PNG held in memory through libpng and gives an empty optional when libpng reports an
 * error or the pixels fit none of the supported layouts. The outer function creates and destroys
 * libpng's structs, run makes the calls that may jump out, and prepare_rows builds the image the
 * rows are written into. All of them work on one Reading, whose source keeps the read position
 * between callbacks. The order in run matters: header, transforms, update, row pointers, then
 * pixels.
 */
#include "images/reference_png.hpp"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace quillora::testing {
namespace {

struct Source {
  const std::string* bytes;
  std::size_t at = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // at stays within the size, so the subtraction cannot wrap. With 10 bytes, at 8 and length 4, 4
  // > 2 and png_error leaves before the copy.
  if (length > source->bytes->size() - source->at) png_error(png, "file ends early");
  std::memcpy(out, source->bytes->data() + source->at, length);
  source->at += length;
}

// libpng requires that an error handler does not return; the 1 makes setjmp in run yield non-zero.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Called after expansion, so a depth other than 16 means 8.
std::optional<images::PixelLayout> layout_of(int colour_type, int depth) {
  const bool wide = depth == 16;
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return wide ? images::PixelLayout::grey16 : images::PixelLayout::grey8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return wide ? images::PixelLayout::grey_alpha16 : images::PixelLayout::grey_alpha8;
    case PNG_COLOR_TYPE_RGB: return wide ? images::PixelLayout::rgb16 : images::PixelLayout::rgb8;
    case PNG_COLOR_TYPE_RGB_ALPHA: return wide ? images::PixelLayout::rgba16 : images::PixelLayout::rgba8;
    default: return std::nullopt;
  }
}

// All that outlives a longjmp lives here, owned by the caller's frame.
struct Reading {
  Source source;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<images::Image> image;
  std::vector<png_bytep> rows;
};

bool prepare_rows(Reading& r) {
  const auto layout = layout_of(png_get_color_type(r.png, r.info), png_get_bit_depth(r.png, r.info));
  if (!layout) return false;
  r.image = std::make_unique<images::Image>(png_get_image_width(r.png, r.info),
                                            png_get_image_height(r.png, r.info), *layout);
  // libpng writes rowbytes bytes through each row pointer, so a different stride would misplace or
  // overrun rows.
  if (png_get_rowbytes(r.png, r.info) != r.image->stride()) return false;
  r.rows.resize(r.image->height());
  for (std::uint32_t y = 0; y < r.image->height(); ++y) r.rows[y] = r.image->row(y);
  return true;
}

// No object with a destructor in this frame: libpng's errors longjmp back into it.
bool run(Reading& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, read_bytes);
  png_read_info(r.png, r.info);
  png_set_expand(r.png);
  // PNG stores 16-bit samples with the high byte first.
  if (png_get_bit_depth(r.png, r.info) == 16 && std::endian::native == std::endian::little)
    png_set_swap(r.png);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (!prepare_rows(r)) return false;
  png_read_image(r.png, r.rows.data());
  // Reads on to IEND, so a file cut after its pixels still fails.
  png_read_end(r.png, r.info);
  return true;
}

}  // namespace

std::optional<images::Image> read_png_with_libpng(const std::string& bytes) {
  Reading r{Source{&bytes}};
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!r.png) return std::nullopt;
  r.info = png_create_info_struct(r.png);
  const bool ok = r.info && run(r);
  // Runs after success and failure alike, and accepts a null info.
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  if (!ok) return std::nullopt;
  return std::move(*r.image);
}

}  // namespace quillora::testing
