#!/usr/bin/env bash
# Makes the colour-profile fixtures with tools from Debian (liblcms2-dev, liblcms2-utils,
# libjpeg-turbo-progs, libimage-exiftool-perl, imagemagick, webp); the host's code plays no
# part. compatibleWithAdobeRGB1998.icc is copied from icc-profiles-free (LICENSE.icc-profiles).
#   bash make_fixtures.sh      (in this folder)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cc make_display_p3.c -llcms2 -lm -o "$scratch/make_display_p3"
"$scratch/make_display_p3" display-p3.icc
adobe=compatibleWithAdobeRGB1998.icc

python3 make_patches.py display-p3.icc "$scratch/p3.ppm"
python3 make_patches.py "$adobe" "$scratch/adobe.ppm"

# JPEG: 4:4:4 at quality 100, the profile in APP2 (two segments for the P3 one).
cjpeg -quality 100 -sample 1x1 "$scratch/p3.ppm" > display-p3.jpg
exiftool -q -overwrite_original "-ICC_Profile<=display-p3.icc" display-p3.jpg
cjpeg -quality 100 -sample 1x1 "$scratch/adobe.ppm" > adobe-rgb.jpg
exiftool -q -overwrite_original "-ICC_Profile<=$adobe" adobe-rgb.jpg
# A profile cut short: its header claims 580 bytes, the segment holds 300.
head -c 300 "$adobe" > "$scratch/cut.icc"
cjpeg -quality 100 -sample 1x1 "$scratch/adobe.ppm" > broken-profile.jpg
exiftool -q -overwrite_original "-ICC_Profile<=$scratch/cut.icc" broken-profile.jpg

# PNG: truecolour with an iCCP chunk and no gAMA, cHRM or sRGB chunk.
convert "$scratch/adobe.ppm" -define png:exclude-chunks=date,time,gAMA,cHRM,bKGD PNG24:adobe-rgb.png
exiftool -q -overwrite_original "-ICC_Profile<=$adobe" adobe-rgb.png

# WebP: lossless, the profile in an ICCP chunk.
convert "$scratch/p3.ppm" -define png:exclude-chunks=date,time,gAMA,cHRM,bKGD PNG24:"$scratch/p3.png"
exiftool -q -overwrite_original "-ICC_Profile<=display-p3.icc" "$scratch/p3.png"
cwebp -quiet -lossless -exact -metadata icc "$scratch/p3.png" -o display-p3.webp
cwebp -quiet -lossless -exact -metadata icc adobe-rgb.png -o adobe-rgb.webp

for f in display-p3.jpg:display-p3.icc adobe-rgb.jpg:$adobe adobe-rgb.png:$adobe display-p3.webp:display-p3.icc \
  adobe-rgb.webp:$adobe; do
  echo "${f%%:*}"
  python3 reference_colours.py "${f%%:*}" "${f#*:}"
done
