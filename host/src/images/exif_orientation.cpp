/*
 * Reads the orientation from an EXIF block through libexif, giving nothing as soon as a step
 * fails.
 */
#include "images/exif_orientation.hpp"

#include <libexif/exif-data.h>

#include <limits>
#include <string>

namespace quillora::images {
namespace {

// The explicit length keeps the two zero bytes, at which a plain C string would end.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};

struct ExifDataRef {
  ExifData* data;
  ~ExifDataRef() {
    if (data) exif_data_unref(data);
  }
};

}  // namespace

std::optional<Orientation> exif_orientation(std::string_view block) {
  // libexif finds the TIFF data only behind the "Exif\0\0" header.
  std::string prefixed;
  if (!block.starts_with(kExifHeader)) {
    prefixed.reserve(kExifHeader.size() + block.size());
    prefixed.append(kExifHeader);
    prefixed.append(block);
    // The view now points into the local string, which is declared at function level so that it
    // outlives the parsing.
    block = prefixed;
  }
  if (block.size() > std::numeric_limits<unsigned int>::max()) return std::nullopt;
  ExifDataRef exif{exif_data_new()};
  if (!exif.data) return std::nullopt;
  // Read only: no "fixing" that would invent default tags.
  exif_data_unset_option(exif.data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif.data, reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<unsigned int>(block.size()));
  ExifContent* ifd0 = exif.data->ifd[EXIF_IFD_0];
  if (!ifd0) return std::nullopt;
  ExifEntry* entry = exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION);
  // The entry's type and size come from the file, so they are checked before two bytes are read as
  // a short.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 ||
      !entry->data) {
    return std::nullopt;
  }
  // TIFF data may be little- or big-endian, and the block itself says which.
  const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif.data));
  return orientation_from_tag(value);
}

}  // namespace quillora::images
