/*
 * Builds small pictures and encoded files in memory for the image tests, and reads decoded results
 * back. Pixels come from make_image, and sample undoes its packing, so both must agree on
 * interleaved channels and host-order 16-bit samples. The encoders pass those pixels to libjpeg,
 * libspng or libwebp, copy the library's buffer into a string and release it. One TIFF block
 * carries the orientation for all three formats, though each wraps it differently. Other helpers
 * write files that no Image can describe, such as CMYK, palette or header-only ones.
 */
#include "images/image_fixtures.hpp"

#include <cstdio>

#include <jpeglib.h>
#include <spng.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "images/image_decoder.hpp"

namespace quillora::testing {
namespace {

// With be the high byte comes first: 0x0112 becomes 01 12, otherwise 12 01.
void put16(std::string& s, unsigned v, bool be) {
  if (be) {
    s.push_back(char(v >> 8));
    s.push_back(char(v & 0xFF));
  } else {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
  }
}
// The order of the halves must flip along with the bytes inside them: 8 becomes 00 00 00 08 with
// be and 08 00 00 00 without.
void put32(std::string& s, unsigned long v, bool be) {
  if (be) {
    put16(s, unsigned(v >> 16), true);
    put16(s, unsigned(v & 0xFFFF), true);
  } else {
    put16(s, unsigned(v & 0xFFFF), false);
    put16(s, unsigned(v >> 16), false);
  }
}

}  // namespace

// Calls f once per sample, row by row, with channels innermost. The value is cut to the sample's
// width without a check, so 300 in an 8-bit layout is stored as 44; callers reduce it themselves,
// for instance with % 256.
Image make_image(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                 const std::function<unsigned(std::uint32_t, std::uint32_t, unsigned)>& f) {
  Image image(width, height, layout);
  const unsigned channels = images::channel_count(layout);
  const bool wide = images::sample_bytes(layout) == 2;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      for (unsigned c = 0; c < channels; ++c) {
        const unsigned v = f(x, y, c);
        if (wide) {
          const auto s = static_cast<std::uint16_t>(v);
          // Copied as bytes in host order, because row is a plain byte pointer; sample reads it
          // back the same way.
          std::memcpy(row + (std::size_t(x) * channels + c) * 2, &s, 2);
        } else {
          row[std::size_t(x) * channels + c] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  return image;
}

Image solid_image(std::uint32_t width, std::uint32_t height, PixelLayout layout,
                  std::initializer_list<unsigned> channels) {
  const std::vector<unsigned> values(channels);
  // at() throws when fewer values than channels are given; surplus values are ignored.
  return make_image(width, height, layout, [&](auto, auto, unsigned c) { return values.at(c); });
}

// Coordinates and channel are not checked, so they must lie inside the picture. The result is the
// raw level: up to 255 for 8-bit layouts, up to 65535 for 16-bit ones.
unsigned sample(const Image& image, std::uint32_t x, std::uint32_t y, unsigned channel) {
  const unsigned channels = images::channel_count(image.layout());
  if (images::sample_bytes(image.layout()) == 2) {
    std::uint16_t s;
    std::memcpy(&s, image.row(y) + (std::size_t(x) * channels + channel) * 2, 2);
    return s;
  }
  return image.row(y)[std::size_t(x) * channels + channel];
}

// A minimal TIFF file of 26 bytes: an 8-byte header, a count of entries, one 12-byte entry for the
// orientation tag, and the closing offset. The value and type are written as given, so tests can
// also ask for unusual ones.
std::string tiff_orientation_block(unsigned value, bool be, std::uint16_t type) {
  std::string s = be ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  // Offset of the directory, which follows right after the 4 bytes above and these 4.
  put32(s, 8, be);
  put16(s, 1, be);  // one entry
  put16(s, 0x0112, be);
  put16(s, type, be);
  put32(s, 1, be);
  // Type 3 is a 16-bit SHORT. It sits at the front of the 4-byte value field and the rest is
  // padded; any other type fills the field with 32 bits.
  if (type == 3) {
    put16(s, value, be);
    put16(s, 0, be);
  } else {
    put32(s, value, be);
  }
  put32(s, 0, be);  // no next IFD
  return s;
}

// Expects grey8 or rgb8: any layout but grey8 is read as three bytes per pixel.
std::string encode_test_jpeg(const Image& image, const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // As out is null, libjpeg allocates the buffer itself, and this function has to free it. Pointer
  // and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  const bool grey = image.layout() == PixelLayout::grey8;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Derives its settings from in_color_space, so that must be set first; the changes below must
  // follow, or they would be overwritten.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!grey && !options.subsample) {
    // The defaults halve the chroma resolution both ways; factors of 1 keep it full, so colour
    // edges stay sharp.
    for (int i = 0; i < 3; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  }
  if (options.progressive) jpeg_simple_progression(&cinfo);
  // Declared outside the if because cinfo keeps a pointer to it until compression ends.
  jpeg_scan_info scans[3];
  if (options.scan_per_component && !grey) {
    // One component per scan, all coefficients 0 to 63 at full precision: a sequential file in
    // three scans. This script replaces a progressive one if both options are set.
    for (int i = 0; i < 3; ++i) scans[i] = {1, {i}, 0, 63, 0, 0};
    cinfo.scan_info = scans;
    cinfo.num_scans = 3;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // Extra markers must be written after jpeg_start_compress and before the first scanline.
  if (options.orientation) {
    const std::string app1 = std::string("Exif\0\0", 6) + tiff_orientation_block(*options.orientation);
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                      static_cast<unsigned>(app1.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

std::string encode_cmyk_jpeg(std::uint32_t width, std::uint32_t height, unsigned c, unsigned m, unsigned y,
                             unsigned k) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_CMYK);
  cinfo.write_Adobe_marker = TRUE;
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Adobe stores CMYK inverted: 255 means no ink.
  std::vector<unsigned char> row(std::size_t(width) * 4);
  // One row serves for the whole picture, since every pixel is alike. Inks 0, 255, 255, 0 are
  // stored as 255, 0, 0, 255.
  for (std::uint32_t x = 0; x < width; ++x) {
    row[x * 4] = static_cast<unsigned char>(255 - c);
    row[x * 4 + 1] = static_cast<unsigned char>(255 - m);
    row[x * 4 + 2] = static_cast<unsigned char>(255 - y);
    row[x * 4 + 3] = static_cast<unsigned char>(255 - k);
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

namespace {

// Takes over ctx and frees it on success and failure alike. The buffer belongs to the caller once
// fetched, so it outlives the context and is freed separately.
std::string finish_png(spng_ctx* ctx) {
  std::size_t len = 0;
  int err = 0;
  void* buf = spng_get_png_buffer(ctx, &len, &err);
  spng_ctx_free(ctx);
  if (!buf) throw std::runtime_error("png encode failed");
  std::string bytes(static_cast<const char*>(buf), len);
  std::free(buf);
  return bytes;
}

// Depends on the channel count alone; 8 or 16 bits go into the header's bit_depth.
std::uint8_t colour_type_of(PixelLayout layout) {
  switch (images::channel_count(layout)) {
    case 1: return SPNG_COLOR_TYPE_GRAYSCALE;
    case 2: return SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    case 3: return SPNG_COLOR_TYPE_TRUECOLOR;
    default: return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  }
}

}  // namespace

std::string encode_test_png(const Image& image, const PngOptions& options) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = image.width();
  ihdr.height = image.height();
  ihdr.bit_depth = static_cast<std::uint8_t>(images::sample_bytes(image.layout()) * 8);
  ihdr.color_type = colour_type_of(image.layout());
  ihdr.interlace_method = options.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
  spng_set_ihdr(ctx, &ihdr);
  // Lives outside the if because spng_exif only points at these bytes, and they are read when the
  // image is encoded.
  std::string exif_data;
  if (options.orientation) {
    exif_data = tiff_orientation_block(*options.orientation);
    spng_exif exif{exif_data.size(), exif_data.data()};
    spng_set_exif(ctx, &exif);
  }
  // tRNS names one grey level that counts as transparent, given at the picture's own bit depth. It
  // is meant for grey pictures without alpha.
  if (options.transparent_grey) {
    spng_trns trns{};
    trns.gray = *options.transparent_grey;
    spng_set_trns(ctx, &trns);
  }
  // libspng takes samples in host byte order and stores them most significant first.
  if (spng_encode_image(ctx, image.data(), image.size_bytes(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
    spng_ctx_free(ctx);
    throw std::runtime_error("png encode failed");
  }
  return finish_png(ctx);
}

std::string encode_palette_png(std::uint32_t width, std::uint32_t height, bool transparent_first) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_set_ihdr(ctx, &ihdr);
  spng_plte plte{};
  plte.n_entries = 2;
  plte.entries[0] = {10, 20, 30, 0};
  plte.entries[1] = {200, 100, 50, 0};
  spng_set_plte(ctx, &plte);
  if (transparent_first) {
    spng_trns trns{};
    // Only entry 0 gets an alpha value; PNG treats palette entries beyond the tRNS list as opaque,
    // so entry 1 decodes with 255.
    trns.n_type3_entries = 1;
    trns.type3_alpha[0] = 0;
    spng_set_trns(ctx, &trns);
  }
  std::vector<std::uint8_t> data(std::size_t(width) * height);
  // Indices alternate through the whole buffer, not per row: with width 2 every row is 0, 1, with
  // width 3 the second row starts at 1.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 2);
  spng_encode_image(ctx, data.data(), data.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  return finish_png(ctx);
}

// Claims any size at the cost of a few dozen bytes, so size limits can be tested without building
// the pixels.
std::string png_header_only(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                            std::uint8_t colour_type) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&](const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data.
    put32(png, data.size(), true);
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())), true);
  };
  std::string ihdr;
  put32(ihdr, width, true);
  put32(ihdr, height, true);
  ihdr.push_back(char(bit_depth));
  ihdr.push_back(char(colour_type));
  ihdr += std::string(3, '\0');
  chunk("IHDR", ihdr);
  // Far less data than a large header promises, so a decoder that accepts the size still fails on
  // the pixels.
  chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  chunk("IEND", "");
  return png;
}

// Expects rgba8 or rgb8. The simple lossless call may alter colour under alpha 0, so tests of
// exact colour need an alpha of at least 1.
std::string encode_test_webp(const Image& image, std::optional<unsigned> orientation) {
  std::uint8_t* out = nullptr;
  const int stride = static_cast<int>(image.stride());
  const int w = static_cast<int>(image.width()), h = static_cast<int>(image.height());
  const std::size_t size = image.layout() == PixelLayout::rgba8
                               ? WebPEncodeLosslessRGBA(image.data(), w, h, stride, &out)
                               : WebPEncodeLosslessRGB(image.data(), w, h, stride, &out);
  std::string bitstream(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  if (!orientation) return bitstream;
  WebPMux* mux = WebPMuxNew();
  WebPData image_data{reinterpret_cast<const std::uint8_t*>(bitstream.data()), bitstream.size()};
  // The final 1 makes the mux copy the data, here and for the EXIF chunk, so it does not depend on
  // the strings.
  WebPMuxSetImage(mux, &image_data, 1);
  // The chunk holds the TIFF block alone, without the Exif prefix that the JPEG marker needs.
  const std::string exif = tiff_orientation_block(*orientation, false);
  WebPData exif_data{reinterpret_cast<const std::uint8_t*>(exif.data()), exif.size()};
  WebPMuxSetChunk(mux, "EXIF", &exif_data, 1);
  WebPData assembled{};
  WebPMuxAssemble(mux, &assembled);
  std::string bytes(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

std::string encode_lossy_webp(const Image& image, float quality) {
  std::uint8_t* out = nullptr;
  const std::size_t size =
      WebPEncodeRGB(image.data(), static_cast<int>(image.width()), static_cast<int>(image.height()),
                    static_cast<int>(image.stride()), quality, &out);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

// Decodes at full size, as side 0 asks for no fitting. Failures throw, so tests that expect a
// refusal call the decoder directly.
Image decode_full(const std::string& bytes) {
  const auto format = images::guess_image_format(bytes);
  if (!format) throw std::runtime_error("not a picture");
  auto image = images::decode_upright(bytes, *format, 0);
  if (!image) throw std::runtime_error("decode failed");
  return std::move(image).value();
}

// Lists the header segments, starting after the 2-byte start marker and ending with the first scan
// header.
std::vector<JpegSegment> jpeg_segments(const std::string& jpeg) {
  std::vector<JpegSegment> out;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
    const std::size_t length =
        (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    // The length includes its own two bytes: an orientation segment with 32 bytes of payload says
    // 34, and the next marker stands 36 bytes on.
    out.push_back({marker, jpeg.substr(at + 4, length - 2)});
    // Compressed data follows the scan header and has no segment lengths to step by.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return out;
}

}  // namespace quillora::testing
