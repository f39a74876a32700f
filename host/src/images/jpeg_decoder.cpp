// JPEG through libjpeg-turbo's own API: DCT-scaled decoding, the saved APP1 marker for the
// orientation, the APP2 ones for the colour profile, and a firm line between damaged data
// (refused) and harmless oddities.
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "images/colour_profile.hpp"
#include "images/decode_pipeline.hpp"
#include "images/exif_orientation.hpp"
#include "images/format_decoders.hpp"

namespace quillora::images {
namespace {

// Progressive files may hold any number of scans; each costs a pass over the coefficients.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

bool is_damage(int code) {
  switch (code) {
    case JWRN_HIT_MARKER:  // entropy data ran out: the file was cut inside a scan
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
  }
}

// Every coefficient of every component has had its last refinement.
bool progression_complete(j_decompress_ptr cinfo) {
  if (!cinfo->coef_bits) return false;
  for (int c = 0; c < cinfo->num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (cinfo->coef_bits[c][k] != 0) return false;
    }
  }
  return true;
}

// What the scans read so far have brought: a sequential file may send its components in
// separate scans.
struct Progress {
  jpeg_progress_mgr pub;
  unsigned components_seen = 0;  // a bit per component index
};

void note_scan(j_decompress_ptr cinfo) {
  auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
  // While a scan header is read its count is set before its components are: those of the
  // first scan may still be missing.
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    const jpeg_component_info* component = cinfo->cur_comp_info[i];
    if (component && component->component_index >= 0 && component->component_index < 32) {
      progress->components_seen |= 1u << component->component_index;
    }
  }
}

// The data ran out where a marker was due. After the last scan only the end marker is
// missing; a file cut between two scans lacks the later ones and would show a
// complete-looking picture, blurred (progressive) or without its colour (sequential).
bool cut_between_scans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return false;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->progressive_mode) return !progression_complete(d);
  // Cut inside the frame header, the count is still the file's own, not yet checked.
  if (d->num_components <= 0 || d->num_components >= 32) return true;
  note_scan(d);
  return reinterpret_cast<Progress*>(d->progress)->components_seen != (1u << d->num_components) - 1;
}

// A truncated or corrupt file would decode with grey filler; it is refused instead. Other
// warnings (extra bytes between markers, an unknown JFIF revision, a missing end marker after
// complete scans) are harmless.
void on_emit_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (is_damage(code) || (code == JWRN_JPEG_EOF && cut_between_scans(cinfo))) on_error_exit(cinfo);
}

void on_output_message(j_common_ptr) {}

// Called before each step of input, so every scan is noted while its data is read.
void on_progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) on_error_exit(cinfo);
  note_scan(d);
}

std::optional<Orientation> orientation_of(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
    const std::string_view payload(reinterpret_cast<const char*>(m->data), m->data_length);
    if (payload.starts_with(std::string_view("Exif\0\0", 6))) return exif_orientation(payload);
  }
  return std::nullopt;
}

unsigned scaled(unsigned side, unsigned denom) { return (side + denom - 1) / denom; }

// The coefficient buffer libjpeg keeps for a file read in several scans: every block of every
// component, padded to whole MCUs, 64 coefficients of 2 bytes. A file read in one scan needs
// only an MCU row.
unsigned long long coefficient_bytes(j_decompress_ptr cinfo) {
  if (!jpeg_has_multiple_scans(cinfo)) return 0;
  unsigned long long bytes = 0;
  for (int c = 0; c < cinfo->num_components; ++c) {
    const jpeg_component_info& component = cinfo->comp_info[c];
    const auto h = static_cast<unsigned long long>(std::max(1, component.h_samp_factor));
    const auto v = static_cast<unsigned long long>(std::max(1, component.v_samp_factor));
    const unsigned long long blocks_wide = (component.width_in_blocks + h - 1) / h * h;
    const unsigned long long blocks_high = (component.height_in_blocks + v - 1) / v * v;
    bytes += blocks_wide * blocks_high * sizeof(JBLOCK);
  }
  return bytes;
}

// Everything C++ lives here, outside the frames that libjpeg may longjmp across.
struct Job {
  std::string_view bytes;
  std::uint32_t fit_side;
  DecodeLimits limits;
  Progress* progress;
  DecodeFailure failure = DecodeFailure::header;
  Size stored;
  PixelLayout layout = PixelLayout::rgb8;
  Orientation orientation = Orientation::normal;
  std::string icc_profile;
  bool cmyk = false;
  bool inverted_cmyk = false;
  std::optional<detail::UprightPipeline> pipeline;
  std::unique_ptr<std::uint8_t[]> rows;     // decoder output, a few rows at a time
  std::unique_ptr<std::uint8_t[]> rgb_row;  // CMYK converted
  JSAMPROW row_pointers[16] = {};
  unsigned row_count = 0;

  // After the header: the limits, the orientation and the DCT scale.
  bool plan(j_decompress_ptr cinfo) {
    stored = {cinfo->image_width, cinfo->image_height};
    switch (cinfo->jpeg_color_space) {
      case JCS_GRAYSCALE:
        layout = PixelLayout::grey8;
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        cmyk = true;
        inverted_cmyk = cinfo->saw_Adobe_marker;
        cinfo->out_color_space = JCS_CMYK;
        break;
      default: cinfo->out_color_space = JCS_RGB; break;
    }
    if (!detail::within_limits(stored, layout, limits) || coefficient_bytes(cinfo) > kJpegWorkingBytes) {
      failure = DecodeFailure::limits;
      return false;
    }
    orientation = orientation_of(cinfo).value_or(Orientation::normal);
    keep_icc_profile(cinfo);
    const Size target = detail::stored_target(stored, orientation, fit_side);
    unsigned denom = 1;
    for (unsigned d : {8u, 4u, 2u}) {
      if (scaled(stored.width, d) >= target.width && scaled(stored.height, d) >= target.height) {
        denom = d;
        break;
      }
    }
    cinfo->scale_num = 1;
    cinfo->scale_denom = denom;
    cinfo->dct_method = JDCT_ISLOW;
    failure = DecodeFailure::pixels;
    return true;
  }

  // libjpeg joins the APP2 chunks and checks their numbering; a profile it finds incomplete
  // is left out.
  void keep_icc_profile(j_decompress_ptr cinfo) {
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(cinfo, &data, &length)) return;
    icc_profile.assign(reinterpret_cast<const char*>(data), length);
    std::free(data);
  }

  // After jpeg_start_decompress: the output size is known.
  void prepare_rows(j_decompress_ptr cinfo) {
    const Size out{cinfo->output_width, cinfo->output_height};
    const Size target = detail::stored_target(stored, orientation, fit_side);
    pipeline.emplace(out, target, layout, orientation);
    row_count = std::min<unsigned>(16, std::max(1, cinfo->rec_outbuf_height));
    const std::size_t stride = std::size_t(out.width) * cinfo->output_components;
    rows.reset(new std::uint8_t[stride * row_count]);
    for (unsigned i = 0; i < row_count; ++i) row_pointers[i] = rows.get() + stride * i;
    if (cmyk) rgb_row.reset(new std::uint8_t[std::size_t(out.width) * 3]);
  }

  void deliver(unsigned count, unsigned width) {
    for (unsigned i = 0; i < count; ++i) {
      const std::uint8_t* row = row_pointers[i];
      if (cmyk) {
        std::uint8_t* dst = rgb_row.get();
        for (unsigned x = 0; x < width; ++x, row += 4, dst += 3) {
          // Adobe writes CMYK inverted; either way R = (1−C)(1−K) in the 0..255 scale.
          const unsigned c = inverted_cmyk ? row[0] : 255 - row[0];
          const unsigned m = inverted_cmyk ? row[1] : 255 - row[1];
          const unsigned y = inverted_cmyk ? row[2] : 255 - row[2];
          const unsigned k = inverted_cmyk ? row[3] : 255 - row[3];
          dst[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
          dst[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
          dst[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        }
        row = rgb_row.get();
      }
      pipeline->put_row(row);
    }
  }
};

// No C++ object with a destructor is created in this frame: a longjmp out of libjpeg lands
// here and may only skip trivial ones.
bool run(Job& job, jpeg_decompress_struct& cinfo, ErrorManager& err) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &job.progress->pub;  // creation clears it
  cinfo.mem->max_memory_to_use = static_cast<long>(kJpegWorkingBytes);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.bytes.data()),
               static_cast<unsigned long>(job.bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!job.plan(&cinfo)) return false;
  jpeg_start_decompress(&cinfo);
  job.prepare_rows(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION got = jpeg_read_scanlines(&cinfo, job.row_pointers, job.row_count);
    if (got == 0) return false;
    job.deliver(got, cinfo.output_width);
  }
  // The picture is complete; a missing end marker after it changes nothing, so the file's
  // tail is not read.
  return true;
}

}  // namespace

Result<Image, DecodeFailure> decode_jpeg_upright(std::string_view bytes, std::uint32_t fit_side,
                                                 const DecodeLimits& limits) {
  Progress progress{};
  progress.pub.progress_monitor = on_progress;
  Job job{bytes, fit_side, limits, &progress};
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_error_exit;
  err.pub.emit_message = on_emit_message;
  err.pub.output_message = on_output_message;
  bool ok = false;
  try {
    ok = run(job, cinfo, err);
  } catch (...) {  // allocation failures of the pipeline
    ok = false;
    job.failure = DecodeFailure::pixels;
  }
  const int last_message = err.pub.msg_code;
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    if (last_message == JERR_BAD_PRECISION) return DecodeFailure::depth;
    if (last_message == JERR_OUT_OF_MEMORY || last_message == JERR_NO_BACKING_STORE) {
      return DecodeFailure::limits;
    }
    return job.failure;
  }
  Image image = job.pipeline->take();
  // After the reduction: the same colours on a sixth of the pixels of a phone photo.
  if (!job.icc_profile.empty()) convert_to_srgb(image, job.icc_profile);
  return image;
}

}  // namespace quillora::images
