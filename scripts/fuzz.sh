#!/bin/bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs one or all of them for a time.
#   scripts/fuzz.sh TARGET|all SECONDS
# TARGET is fuzz_archive, fuzz_png, fuzz_png_decoders (libpng and stb_image must agree), fuzz_mesh
# or fuzz_mp3. Seeds come from the built show data in build/ when it is there; the PNG targets also
# get pictures of every colour type and the damaged files of the decoder tests. A finding stops the run: the input is left in build-fuzz/findings/
# and the status is 1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 2 || ! $2 =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh fuzz_archive|fuzz_png|fuzz_png_decoders|fuzz_mesh|fuzz_mp3|all SECONDS" >&2
    exit 2
fi
which="$1"
seconds="$2"
out=build-fuzz

if ! command -v clang++-14 >/dev/null || [[ ! -d /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux ]]; then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev
    else
        echo "the fuzz build needs: sudo apt-get install clang-14 libclang-rt-14-dev" >&2
        exit 1
    fi
fi

if [[ ! -f $out/build.ninja ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMORVA_FUZZ=ON -DMORVA_TESTS=OFF -DMORVA_BENCH=OFF >/dev/null
fi
cmake --build "$out" --target morva-fuzz

targets=()
for t in fuzz_archive fuzz_png fuzz_png_decoders fuzz_mesh fuzz_mp3; do
    if [[ $which == all || $which == "$t" ]]; then
        [[ -x $out/fuzz/$t ]] && targets+=("$t")
    fi
done
if ((${#targets[@]} == 0)); then
    echo "fuzz: no target $which in this build" >&2
    exit 2
fi

rm -rf "$out/seeds"
bash fuzz/make_seeds.sh build "$out/seeds"
for t in fuzz_png fuzz_png_decoders; do
    "$out/fuzz/png_seeds" "$out/seeds/$t"
done
mkdir -p "$out/findings"
status=0
for t in "${targets[@]}"; do
    corpus="$out/corpus/$t"
    mkdir -p "$corpus"
    dictionary=()
    if [[ $t == fuzz_png* ]]; then dictionary=(-dict=fuzz/png.dict); fi
    echo "== $t for $seconds s"
    # Loader allocations go up to the 32-bit size limit (4 GiB) by design; inputs stay small.
    # -close_fd_mask=3: the show's messages would bury the fuzzer's (its reports still show).
    if ! ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$out/fuzz/$t" -max_total_time="$seconds" -timeout=20 -max_len=8192 -malloc_limit_mb=4097 \
        -rss_limit_mb=6144 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "${dictionary[@]}" \
        "$corpus" "$out/seeds/$t" 2>"$out/$t.log"; then
        tail -n 60 "$out/$t.log" >&2
        echo "fuzz: $t found a fault; input in $out/findings/" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units|^Done" "$out/$t.log" || true
    fi
done
exit $status
