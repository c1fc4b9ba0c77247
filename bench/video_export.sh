#!/bin/bash
# Times a whole video export and prints its figures: wall and processor time
# against the show's length, the file's size, the load, and with --ssim the
# luma SSIM over every frame against the drawn frames (a lossless master of
# the same frames, made for the comparison; paired by frame number, as
# Matroska keeps times in milliseconds, which pairing by time would now and
# then shift by a frame).
# Usage: bench/video_export.sh [--ssim] [MORVA_RENDER_OPTIONS...]
#   bench/video_export.sh --ssim                  the default export
#   bench/video_export.sh --size 1440p            a video-site size
# --ssim compares pictures of the show's size: with --start, --end or --fps
# but not --size or --scale. For the whole default export it also gives the
# mean of each part (first frames 0, 4289 and 7179 at 60 frames a second).
# Runs build/morva-render on build/data; the files go to a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ssim=0
if [[ ${1:-} == --ssim ]]; then
    ssim=1
    shift
fi
render="$PWD/build/morva-render"
data="$PWD/build/data"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
show_seconds=148.68
video="$out/video.mp4"
for arg in "$@"; do [[ $arg == --lossless ]] && video="$out/video.mkv"; done

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -o "$out/time" -f "%e %U %S" "$render" --data "$data" --quiet --video "$video" "$@" >/dev/null
read -r wall user system <"$out/time"
size=$(stat -c %s "$video")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v w="$wall" -v u="$user" -v s="$system" -v l="$show_seconds" -v b="$size" -v o="$*" 'BEGIN {
    printf "export %s: %.1f s wall (%.3f x the show'"'"'s %.2f s), %.1f s processor (%.0f %% of one core), %.1f MB\n",
        (o == "" ? "default" : o), w, w / l, l, u + s, 100 * (u + s) / w, b / 1e6 }'

if [[ $ssim == 1 ]]; then
    "$render" --data "$data" --quiet --lossless --video "$out/drawn.mkv" "$@" >/dev/null
    ffmpeg -hide_banner -nostats -i "$video" -i "$out/drawn.mkv" \
        -lavfi "[0:v]settb=1,setpts=N,format=yuv420p[a];[1:v]settb=1,setpts=N,format=yuv420p[b];[a][b]ssim=stats_file=$out/ssim.log" \
        -f null - 2>/dev/null
    awk -v parts=$(($# == 0)) '{ split($2, y, ":"); f = substr($1, 3) + 0; s += y[2]; n++; part[f < 4289 ? 1 : f < 7179 ? 2 : 3] += y[2];
           count[f < 4289 ? 1 : f < 7179 ? 2 : 3]++; if (min == "" || y[2] < min) min = y[2] }
         END { printf "luma SSIM over %d frames: mean %.5f, lowest %.5f", n, s / n, min
               if (parts) printf "; by part: %.5f %.5f %.5f", part[1] / count[1], part[2] / count[2], part[3] / count[3]
               printf "\n" }' "$out/ssim.log"
fi
