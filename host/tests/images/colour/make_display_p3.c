/* Writes display-p3.icc: Display P3 (DCI-P3 primaries, D65 white, the sRGB curve) built by
 * Little CMS from its primaries. Each curve is written as a table of 12000 entries, so the
 * profile (about 72 KB) no longer fits one JPEG APP2 segment and is split across two.
 *   cc make_display_p3.c -llcms2 -o make_display_p3 && ./make_display_p3 display-p3.icc
 */
#include <lcms2.h>
#include <math.h>
#include <stdio.h>

static double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4); }

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  enum { entries = 12000 };
  static cmsUInt16Number table[entries];
  for (int i = 0; i < entries; ++i) table[i] = (cmsUInt16Number)floor(srgb_to_linear(i / (entries - 1.0)) * 65535.0 + 0.5);
  cmsToneCurve* curves[3];
  for (int c = 0; c < 3; ++c) curves[c] = cmsBuildTabulatedToneCurve16(NULL, entries, table);
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsMLU* description = cmsMLUalloc(NULL, 1);
  cmsMLUsetASCII(description, "en", "US", "Display P3 (test)");
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  cmsMLU* copyright = cmsMLUalloc(NULL, 1);
  cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
  cmsWriteTag(profile, cmsSigCopyrightTag, copyright);
  int ok = cmsSaveProfileToFile(profile, argv[1]);
  cmsCloseProfile(profile);
  return ok ? 0 : 1;
}
