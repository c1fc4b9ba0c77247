#!/bin/bash
# Usage: scripts/build-arm64.sh [DATA_DIR]   (default DATA_DIR: build/data)
# Cross-builds the show's programs for ARM64 Linux (a Raspberry Pi 4 or 5 on
# Raspberry Pi OS, Debian 12 arm64) into build-arm64/: morva, morva-render,
# morva-archive and the test program, with Debian's g++-aarch64-linux-gnu and
# the toolchain file cmake/aarch64-linux-gnu.cmake. The show's data is the
# native build's, copied into build-arm64/data/.
#
# Needs: g++-aarch64-linux-gnu, qemu-user, the arm64 -dev packages (after
# dpkg --add-architecture arm64) and the native build's data; on an x86-64
# machine scripts/setup.sh test installs and makes all of these.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-arm64
data="${1:-build/data}"

for need in aarch64-linux-gnu-g++ qemu-aarch64; do
    command -v "$need" >/dev/null || { echo "build-arm64: $need is missing (Debian: g++-aarch64-linux-gnu, qemu-user)" >&2; exit 1; }
done
for file in morva.dat morva.mp3; do
    [[ -f $data/$file ]] || { echo "build-arm64: $data/$file is missing: build the native programs first" >&2; exit 1; }
done
data=$(cd "$data" && pwd)

cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_BENCH=OFF -DMORVA_PREBUILT_DATA="$data" >/dev/null
cmake --build "$out" -j2 --target morva morva-render morva-archive morva-tests

mkdir -p "$out/data"
cp -u "$data/morva.dat" "$data/morva.mp3" "$out/data/"
echo "build-arm64: the show's programs for ARM64 are in $out/, its data in $out/data/"
