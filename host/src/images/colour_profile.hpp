#pragma once
// Embedded ICC profiles: the stored picture carries none, so its samples are turned into sRGB
// before the profile is dropped, as the orientation is applied before EXIF is.
#include <string_view>

#include "images/image.hpp"

namespace quillora::images {

// Converts the samples in place from the colour space `icc_profile` describes into sRGB (grey
// pictures into grey with the sRGB curve); alpha is kept. A profile that cannot be read, or
// whose colour space does not fit the layout (an RGB profile on a grey picture, a CMYK one),
// leaves the picture as it is and gives false.
bool convert_to_srgb(Image& image, std::string_view icc_profile);

}  // namespace quillora::images
