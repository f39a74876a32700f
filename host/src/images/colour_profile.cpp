/*
 * Converts a picture's samples to sRGB with Little CMS, in place and row by row. convert_to_srgb
 * opens the embedded profile, checks that its class and colour space suit the layout, builds a
 * matching grey or RGB target, and runs one transform over the rows. The handles live in Lcms, so
 * each early return releases whatever was opened by then.
 */
#include "images/colour_profile.hpp"

#include <lcms2.h>

namespace quillora::images {
namespace {

void ignore_error(cmsContext, cmsUInt32Number, const char*) {}

// One Little CMS context per call: no state shared between threads, and its complaints about
// a broken profile are not printed.
struct Lcms {
  cmsContext context = cmsCreateContext(nullptr, nullptr);
  cmsHPROFILE source = nullptr;
  cmsHPROFILE target = nullptr;
  cmsHTRANSFORM transform = nullptr;
  Lcms() {
    if (context) cmsSetLogErrorHandlerTHR(context, ignore_error);
  }
  // The context goes last because the transform and both profiles were created in it. Handles
  // still null are those a failed step never reached.
  ~Lcms() {
    if (transform) cmsDeleteTransform(transform);
    if (target) cmsCloseProfile(target);
    if (source) cmsCloseProfile(source);
    if (context) cmsDeleteContext(context);
  }
  Lcms(const Lcms&) = delete;
  Lcms& operator=(const Lcms&) = delete;
};

cmsUInt32Number pixel_type(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::grey8: return TYPE_GRAY_8;
    case PixelLayout::grey_alpha8: return TYPE_GRAYA_8;
    case PixelLayout::rgb8: return TYPE_RGB_8;
    case PixelLayout::rgba8: return TYPE_RGBA_8;
    case PixelLayout::grey16: return TYPE_GRAY_16;
    case PixelLayout::grey_alpha16: return TYPE_GRAYA_16;
    case PixelLayout::rgb16: return TYPE_RGB_16;
    case PixelLayout::rgba16: return TYPE_RGBA_16;
  }
  return TYPE_RGB_8;
}

// Grey with sRGB's own transfer curve, so grey pictures stay grey and read as sRGB would.
cmsHPROFILE srgb_grey(cmsContext context) {
  // In order: exponent, scale, offset, slope of the linear part, and the threshold below which
  // that part applies. An input of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
  const cmsFloat64Number srgb_curve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(context, 4, srgb_curve);
  if (!curve) return nullptr;
  cmsHPROFILE profile = cmsCreateGrayProfileTHR(context, cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return profile;
}

}  // namespace

// Each false return comes before the row loop, so a refused profile leaves the samples untouched.
bool convert_to_srgb(Image& image, std::string_view icc_profile) {
  if (image.empty() || icc_profile.empty()) return false;
  Lcms lcms;
  if (!lcms.context) return false;
  lcms.source = cmsOpenProfileFromMemTHR(lcms.context, icc_profile.data(),
                                         static_cast<cmsUInt32Number>(icc_profile.size()));
  if (!lcms.source) return false;
  // Device links, abstract and named-colour profiles do not describe the picture's colours.
  const cmsProfileClassSignature kind = cmsGetDeviceClass(lcms.source);
  if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigOutputClass &&
      kind != cmsSigColorSpaceClass) {
    return false;
  }
  // One or two channels mean grey, with or without alpha; the profile must describe the same kind
  // of colour, or the transform would misread the samples.
  const bool grey = channel_count(image.layout()) <= 2;
  if (cmsGetColorSpace(lcms.source) != (grey ? cmsSigGrayData : cmsSigRgbData)) return false;
  lcms.target = grey ? srgb_grey(lcms.context) : cmsCreate_sRGBProfileTHR(lcms.context);
  if (!lcms.target) return false;
  const cmsUInt32Number type = pixel_type(image.layout());
  // Little CMS converts only the colour channels; this flag makes it carry the alpha over.
  const cmsUInt32Number flags = has_alpha(image.layout()) ? cmsFLAGS_COPY_ALPHA : 0;
  lcms.transform =
      cmsCreateTransformTHR(lcms.context, lcms.source, type, lcms.target, type, INTENT_PERCEPTUAL, flags);
  if (!lcms.transform) return false;
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    // Input and output share one pixel type, so a row can be its own destination. The length is in
    // pixels, not bytes.
    cmsDoTransform(lcms.transform, image.row(y), image.row(y), image.width());
  }
  return true;
}

}  // namespace quillora::images
