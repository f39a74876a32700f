#!/usr/bin/env python3
"""Writes Xvfb's screen file (-fbdir, XWD format, 24/32 bits per pixel) as a PNG and prints how
many distinct colours it holds, so that a caller can tell a drawn page from an empty window.

Usage: xwd_to_png.py SCREEN_FILE OUT.png
"""
import struct
import sys
import zlib


def main() -> int:
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        print(f"xwd_to_png: unsupported screen file (format {pixmap_format}, {bits_per_pixel} bpp)", file=sys.stderr)
        return 1
    offset = header_size + ncolors * 12
    rows = []
    colours = set()
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        if byte_order == 0:  # LSBFirst: B G R X
            rgb = bytes(b for i in range(0, len(line), 4) for b in (line[i + 2], line[i + 1], line[i]))
        else:  # MSBFirst: X R G B
            rgb = bytes(b for i in range(0, len(line), 4) for b in (line[i + 1], line[i + 2], line[i + 3]))
        if y % 4 == 0:
            colours.update(rgb[i:i + 3] for i in range(0, len(rgb), 12))
        rows.append(b"\x00" + rgb)

    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    with open(target, "wb") as f:
        f.write(png)
    print(len(colours))
    return 0


if __name__ == "__main__":
    sys.exit(main())
