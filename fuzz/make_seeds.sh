#!/bin/bash
# Seed corpora for the fuzz targets: small files taken from the built show data, and a tiny mesh.
#   fuzz/make_seeds.sh BUILD_DIR OUT_DIR
# BUILD_DIR is a normal build (its morva-archive and data/); without it only the tiny seeds are made.
set -euo pipefail
build="$1"
out="$2"
mkdir -p "$out"/fuzz_archive "$out"/fuzz_png "$out"/fuzz_png_decoders "$out"/fuzz_mesh "$out"/fuzz_mp3

# Little-endian 32-bit words as bytes.
le32() {
    local v
    for v in "$@"; do
        printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
        printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
    done
}

# A mesh input: loader byte, then faces, vertices, mapping, normals, each with its length.
# One triangle over three vertices, Fixed16 coordinates.
section() { le32 $(($# * 4)); le32 "$@"; }
mesh_parts() {
    section 1 0 1 2
    section 3 0 0 0 65536 0 0 0 65536 0
    section 0 0 65536 0 0 65536 0 0 0 0 0 0
    section 0 0 65536 0 0 65536 0 0 65536
}
for loader in 0 1 2; do
    { printf "\\x$(printf %02x $loader)"; mesh_parts; } > "$out/fuzz_mesh/triangle-$loader"
done

data="$build/data"
tool="$build/morva-archive"
if [[ ! -x $tool || ! -s $data/morva.dat ]]; then
    echo "fuzz seeds: no built data in $build; tiny seeds only" >&2
    exit 0
fi
members=$(mktemp -d)
trap 'rm -rf "$members"' EXIT
"$tool" extract "$data/morva.dat" quendral.asc xywap3.png xywat2.png code.png -C "$members"

# Archives: a small whole one, and the head of the real one.
"$tool" pack "$out/fuzz_archive/small.dat" "$members/quendral.asc" "$members/xywap3.png"
head -c 512 "$data/morva.dat" > "$out/fuzz_archive/head.dat"
# Pictures: the smallest of the show's.
cp "$members"/xywap3.png "$members"/xywat2.png "$members"/code.png "$out/fuzz_png/"
cp "$members"/xywap3.png "$members"/xywat2.png "$members"/code.png "$out/fuzz_png_decoders/"
# The soundtrack's first frames.
if [[ -s $data/morva.mp3 ]]; then
    head -c 6000 "$data/morva.mp3" > "$out/fuzz_mp3/head.mp3"
fi
