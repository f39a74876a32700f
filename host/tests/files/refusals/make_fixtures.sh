#!/usr/bin/env bash
# Makes the files the refusal tests read, with tools from Debian (qpdf, webp, imagemagick);
# the host's code plays no part.
#   bash make_fixtures.sh      (in this folder)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One page, written by hand and rewritten by qpdf with a sound cross-reference table.
printf '%%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>endobj\n4 0 obj<</Length 18>>stream\n0 0 m 200 200 l S\nendstream endobj\ntrailer<</Size 5/Root 1 0 R>>\n%%%%EOF\n' > "$scratch/hand.pdf"
qpdf "$scratch/hand.pdf" one-page.pdf || [ $? -eq 3 ]  # 3: written, with warnings about the hand-made input

# Encrypted with an owner password only (copying and printing refused): every viewer opens them.
qpdf --allow-weak-crypto --encrypt "" owner-secret 40 --print=n --extract=n -- one-page.pdf owner-rc4-40.pdf
qpdf --allow-weak-crypto --encrypt "" owner-secret 128 --use-aes=n --print=none --extract=n -- one-page.pdf owner-rc4-128.pdf
qpdf --encrypt "" owner-secret 128 --use-aes=y --print=none --extract=n -- one-page.pdf owner-aes-128.pdf
qpdf --encrypt "" owner-secret 256 --print=none --extract=n -- one-page.pdf owner-aes-256.pdf
# Opens only with its user password.
qpdf --encrypt user-secret owner-secret 256 -- one-page.pdf user-aes-256.pdf

# The catalogue's /Pages points at an object the file does not hold.
qpdf --qdf --object-streams=disable one-page.pdf "$scratch/qdf.pdf"
sed 's#/Pages 2 0 R#/Pages 99 0 R#' "$scratch/qdf.pdf" > "$scratch/broken.qdf.pdf"
fix-qdf "$scratch/broken.qdf.pdf" > unreachable-pages.pdf

# Animated WebP: two frames of 8 x 8.
convert -size 8x8 xc:red "$scratch/a.png"
convert -size 8x8 xc:blue "$scratch/b.png"
img2webp -loop 0 -lossless "$scratch/a.png" -d 100 "$scratch/b.png" -o animated.webp
