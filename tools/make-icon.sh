#!/usr/bin/env bash
# Renders resources/icons/kalvex.mvg into resources/icons/kalvex-<size>.png with ImageMagick.
# The PNGs are committed: the build and the install use them and need no ImageMagick. Run it again
# only after changing the drawing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$here/resources/icons"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Drawn large once, then scaled down, so the small sizes are smooth. The drawing goes in as an
# argument: the usual ImageMagick policy refuses to read it with "@file".
convert -size 1024x1024 xc:none -draw "$(grep -v '^#' "$icons/kalvex.mvg")" "$tmp/master.png"
for size in 16 22 24 32 48 64 128 256; do
  convert "$tmp/master.png" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "PNG32:$icons/kalvex-$size.png"
done
