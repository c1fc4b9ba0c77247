#!/bin/bash
# The ARM64 package with the data package, extracted anywhere, renders under
# qemu-aarch64 the same frames as the build tree's morva-render, with the data
# found beside the program, from a folder without data. Environment:
# MORVA_QEMU, MORVA_RENDER.
source "$(dirname "$0")/common.sh"
need "$arm64_deb" "$data_deb"
frames=${MORVA_PACKAGE_FRAMES:-60}

dpkg-deb -x "$arm64_deb" "$work/unpacked"
dpkg-deb -x "$data_deb" "$work/unpacked"
mkdir "$work/empty" "$work/native" "$work/arm64"
cd "$work/empty"
version=$("$MORVA_QEMU" "$work/unpacked/usr/games/morva" --version | head -n 1)
[[ $version == "morva $MORVA_VERSION" ]] || fail "morva --version said: $version"
"$MORVA_RENDER" --fps 2 --limit "$frames" --quiet --frames "$work/native" >"$work/native.out"
"$MORVA_QEMU" -cpu cortex-a72 "$work/unpacked/usr/games/morva-render" --fps 2 --limit "$frames" --quiet \
    --frames "$work/arm64" >"$work/arm64.out" || fail "the packaged morva-render ended with status $?"
cmp -s "$work/native.out" "$work/arm64.out" || fail "the exit texts differ"
same_frames "$work/native" "$work/arm64"
[[ -z $(ls -A "$work/empty") ]] || fail "the render left files in the folder it started from"
exit "$failed"
