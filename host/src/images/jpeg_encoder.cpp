/*
 * Compresses a picture into an in-memory JPEG through libjpeg's C interface. The entry function
 * checks the sides and quality, allocates the buffers and hands them to run, which feeds libjpeg
 * one row at a time. libjpeg calls back to start, grow and finish the output. Its errors leave by
 * longjmp into run, so buffers and compressor state live one frame above and are released there on
 * either outcome.
 */
#include "images/jpeg_encoder.hpp"

#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace quillora::images {
namespace {

// pub must stay the first member: libjpeg holds only a pointer to it, and on_error_exit casts that
// back to reach jump.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this resumes at the setjmp in run, which then
// yields 1.
[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void on_output_message(j_common_ptr) {}

// A growing malloc'd buffer: nothing here may throw through libjpeg's C frames.
struct Destination {
  jpeg_destination_mgr pub;
  unsigned char* buffer = nullptr;
  std::size_t capacity = 0;
  std::size_t size = 0;
};

void init_destination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->capacity;
}

// libjpeg calls this when the whole buffer is full, so the old capacity is the number of bytes to
// keep. A 100 × 100 picture starts with 9096 bytes; the first call makes that 18192 and resumes at
// offset 9096.
boolean empty_output_buffer(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  const std::size_t grown = d->capacity * 2;
  auto* p = static_cast<unsigned char*>(std::realloc(d->buffer, grown));
  // A failed realloc leaves the old block allocated and d->buffer pointing to it, so ~Job still
  // frees it after the jump.
  if (!p) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    on_error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
  d->buffer = p;
  d->pub.next_output_byte = p + d->capacity;
  d->pub.free_in_buffer = grown - d->capacity;
  d->capacity = grown;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->size = d->capacity - d->pub.free_in_buffer;
}

struct Job {
  const Image& image;
  int quality;
  Destination dest;
  unsigned char* row_rgb = nullptr;  // malloc'd, for layouts that need conversion

  ~Job() {
    std::free(dest.buffer);
    std::free(row_rgb);
  }

  bool direct() const { return image.layout() == PixelLayout::rgb8 || image.layout() == PixelLayout::rgba8; }

  // Converted rows share row_rgb, so the returned pointer holds one row only until the next call;
  // run writes each row out before asking for another.
  const unsigned char* row(std::uint32_t y) const {
    const std::uint8_t* src = image.row(y);
    if (direct()) return src;
    const unsigned channels = channel_count(image.layout());
    const bool wide = sample_bytes(image.layout()) == 2;
    const bool grey = channels <= 2;
    unsigned char* out = row_rgb;
    for (std::uint32_t x = 0; x < image.width(); ++x, out += 3) {
      for (unsigned c = 0; c < 3; ++c) {
        const unsigned channel = grey ? 0 : c;
        unsigned v;
        if (wide) {
          std::uint16_t s;
          std::memcpy(&s, src + (std::size_t(x) * channels + channel) * 2, 2);
          // Rounds to the nearest 8-bit value: 128 gives 0, 129 gives 1 and 65535 gives 255.
          v = (unsigned(s) + 128) / 257;
        } else {
          v = src[std::size_t(x) * channels + channel];
        }
        out[c] = static_cast<unsigned char>(v);
      }
    }
    return row_rgb;
  }
};

// No C++ object with a destructor lives in this frame (see the decoder).
bool run(Job& job, jpeg_compress_struct& cinfo, ErrorManager& err) {
  // Must precede every libjpeg call that can fail. job, cinfo and err belong to the caller, so
  // they remain usable after the jump.
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  cinfo.dest = &job.dest.pub;
  cinfo.image_width = job.image.width();
  cinfo.image_height = job.image.height();
  const bool rgbx = job.image.layout() == PixelLayout::rgba8;
  cinfo.input_components = rgbx ? 4 : 3;
  cinfo.in_color_space = rgbx ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, job.quality, TRUE);  // (q < 50 ? 5000/q : 200 − 2q) %, within 1..255
  // Comes after jpeg_set_colorspace, which resets the factors to subsampled chroma; 1 × 1
  // throughout keeps chroma at full resolution.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.optimize_coding = FALSE;
  cinfo.arith_code = FALSE;
  cinfo.restart_interval = 0;
  cinfo.restart_in_rows = 0;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  cinfo.write_Adobe_marker = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(job.row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

CommandError image_processing_failed() {
  return {"image_processing_failed", "Não foi possível preparar a imagem."};
}

CmdResult<std::string> encode_jpeg(const Image& image, std::uint8_t quality) {
  if (image.empty() || image.width() == 0 || image.height() == 0 || image.width() > 65535 ||
      image.height() > 65535 || quality == 0) {
    return image_processing_failed();
  }
  Job job{image, std::min<int>(quality, 100), {}};
  job.dest.pub.init_destination = init_destination;
  job.dest.pub.empty_output_buffer = empty_output_buffer;
  job.dest.pub.term_destination = term_destination;
  job.dest.capacity = std::size_t(image.width()) * image.height() / 2 + 4096;
  job.dest.buffer = static_cast<unsigned char*>(std::malloc(job.dest.capacity));
  if (!job.direct()) job.row_rgb = static_cast<unsigned char*>(std::malloc(std::size_t(image.width()) * 3));
  if (!job.dest.buffer || (!job.direct() && !job.row_rgb)) return image_processing_failed();

  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  // jpeg_std_error fills in every handler, so the two replacements have to be assigned after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_error_exit;
  err.pub.output_message = on_output_message;
  const bool ok = run(job, cinfo, err);
  // Needed after failure too, since run may have left libjpeg's memory allocated. The output
  // buffer is not libjpeg's: Job frees it once the string has copied it.
  jpeg_destroy_compress(&cinfo);
  if (!ok) return image_processing_failed();
  return std::string(reinterpret_cast<const char*>(job.dest.buffer), job.dest.size);
}

}  // namespace quillora::images
