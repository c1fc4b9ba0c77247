#!/bin/bash
# morva-render built for ARM64 and run under qemu-aarch64 as a Raspberry Pi 4's
# processor (Cortex-A72: NEON, no SVE) draws the native morva-render's frames,
# byte for byte, through the whole show at a low frame rate (the virtual clock
# gives the same frame for the same tick); its log, exit text and status match.
# Environment: MORVA_QEMU, MORVA_ARM64_DIR (build-arm64), MORVA_RENDER (the
# native program), MORVA_DATA_DIR; MORVA_ARM64_FPS (default 2).
set -euo pipefail
arm64_render="$MORVA_ARM64_DIR/morva-render"
if [[ ! -x $arm64_render ]]; then
    echo "skipped: $arm64_render is missing (build it with scripts/build-arm64.sh)"
    exit 77
fi
fps="${MORVA_ARM64_FPS:-2}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {  # NAME COMMAND...: frames, log, exit text, messages and status into $work/NAME
    local name=$1 out="$work/$1"
    shift
    mkdir "$out"
    local started=$SECONDS status=0
    (cd "$MORVA_DATA_DIR" && "$@" --fps "$fps" --frames "$out" --log "$out/log.csv" --quiet \
        >"$out/exit-text" 2>"$out/messages") || status=$?
    echo "$status" >"$out/status"
    echo "$name: rendered in $((SECONDS - started)) s, status $status"
}
render native "$MORVA_RENDER"
render arm64 "$MORVA_QEMU" -cpu cortex-a72 "$arm64_render"

failed=0
fail() {
    echo "FAILED: $1"
    failed=1
}
for file in status log.csv exit-text messages; do
    cmp -s "$work/native/$file" "$work/arm64/$file" || fail "$file differs: $(head -c 300 "$work/arm64/$file")"
done
[[ $(cat "$work/native/status") == 0 ]] || fail "the native render ended with status $(cat "$work/native/status")"
frames=0
for native in "$work"/native/frame-*.png; do
    name=$(basename "$native")
    if [[ ! -f $work/arm64/$name ]]; then
        fail "$name is missing from the ARM64 render"
    elif ! cmp -s "$native" "$work/arm64/$name"; then
        fail "$name differs"
    fi
    frames=$((frames + 1))
done
arm64_frames=$(find "$work/arm64" -name 'frame-*.png' | wc -l)
[[ $arm64_frames == "$frames" ]] || fail "the ARM64 render wrote $arm64_frames frames, the native one $frames"
# Every demo part of the show is among the frames compared.
echo "frames compared per part (part: count):"
tail -n +2 "$work/native/log.csv" | cut -d, -f2 | sort -n | uniq -c | awk '{print "  " $2 ": " $1}'
for part in 1 2 3; do
    cut -d, -f2 "$work/native/log.csv" | grep -qx "$part" || fail "no frame of part $part"
done
echo "$frames frames compared"
exit "$failed"
