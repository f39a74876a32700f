# Prints the centre colour of each patch of a fixture as an independent reader gives it:
# decoded by libjpeg-turbo's djpeg, libwebp's dwebp or ImageMagick's convert (no colour
# management), then turned into sRGB by Little CMS's transicc with the profile the fixture
# carries (perceptual intent, clipped to the gamut).
#   python3 reference_colours.py FIXTURE PROFILE.icc
import subprocess
import sys

fixture, profile = sys.argv[1], sys.argv[2]
if fixture.endswith(".jpg"):
    ppm = subprocess.run(["djpeg", "-pnm", fixture], capture_output=True, check=True).stdout
elif fixture.endswith(".webp"):
    ppm = subprocess.run(["dwebp", "-quiet", "-ppm", "-o", "-", fixture], capture_output=True, check=True).stdout
else:
    ppm = subprocess.run(["convert", fixture, "-strip", "ppm:-"], capture_output=True, check=True).stdout
header, width, height, depth, pixels = ppm.split(maxsplit=4)
assert header == b"P6" and depth == b"255", header
width = int(width)
centres = []
for patch in range(8):
    x, y = (patch % 4) * 16 + 8, (patch // 4) * 16 + 8
    at = (y * width + x) * 3
    centres.append(tuple(pixels[at:at + 3]))
values = "".join(" ".join(map(str, c)) + "\n" for c in centres)
reply = subprocess.run(["transicc", "-n", "-s", "-t0", "-i" + profile, "-o*sRGB"],
                       input=values, capture_output=True, text=True, check=True).stdout
srgb = [[round(float(v)) for v in line.split()] for line in reply.splitlines() if line.strip()]
for stored, shown in zip(centres, srgb):
    print("{%d, %d, %d}, {%d, %d, %d}," % (*stored, *shown))
