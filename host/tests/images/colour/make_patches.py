# Writes a PPM of eight flat 16 x 16 patches, four to a row: the sRGB colours of PATCHES as
# Little CMS's transicc expresses them in the given profile's colour space.
#   python3 make_patches.py PROFILE.icc OUT.ppm
import subprocess
import sys

PATCHES = [
    (230, 20, 20), (20, 200, 40), (40, 80, 200), (250, 220, 30),
    (200, 150, 100), (100, 200, 220), (128, 128, 128), (255, 255, 255),
]

profile, out_path = sys.argv[1], sys.argv[2]
values = "".join(" ".join(map(str, p)) + "\n" for p in PATCHES)
reply = subprocess.run(["transicc", "-n", "-s", "-q", "-t0", "-i*sRGB", "-o" + profile],
                       input=values, capture_output=True, text=True, check=True).stdout
device = [tuple(int(round(float(v))) for v in line.split()) for line in reply.splitlines() if line.strip()]
assert len(device) == len(PATCHES), reply
with open(out_path, "wb") as out:
    out.write(b"P6\n64 32\n255\n")
    for y in range(32):
        for x in range(64):
            out.write(bytes(device[(y // 16) * 4 + x // 16]))
