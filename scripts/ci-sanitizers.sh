#!/bin/bash
# CI's sanitizer and fuzz stage, after the README's test command has built build/ and its data:
#   1. the unit and fault tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan),
#   2. the threaded paths under ThreadSanitizer (build-tsan): the tests labelled "threaded" (the
#      timer thread, TimerTick and the parts' tick functions), and the real show on SDL's dummy
#      drivers until SIGTERM,
#   3. every fuzz target for a bounded time (scripts/fuzz.sh).
# Each stage prints its time. Usage: scripts/ci-sanitizers.sh [FUZZ_SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-25}"
data="$PWD/build/data"
if [[ ! -s $data/morva.dat ]]; then
    echo "ci-sanitizers: build/data/morva.dat is missing; run scripts/setup.sh test first" >&2
    exit 1
fi
jobs=2
start=$SECONDS
stage_start=$SECONDS
stage() {
    echo "== $1 (stage took $((SECONDS - stage_start)) s, $((SECONDS - start)) s in all)"
    stage_start=$SECONDS
}

# The tree takes the normal build's data, and a copy of it beside its programs
# (DIR/data), where the programs look for their data as in any build tree.
configure() {  # DIR SANITIZERS
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_SANITIZE="$2" \
        -DMORVA_BENCH=OFF -DMORVA_PREBUILT_DATA="$data" >/dev/null
    mkdir -p "$1/data"
    cp -u "$data/morva.dat" "$data/morva.mp3" "$1/data/"
}

# 1. ASan + UBSan: the whole test suite. The show keeps what it loads until the
# process ends and tests load in-process, so leak checking is off here (the
# fuzz targets check leaks).
configure build-asan address,undefined
cmake --build build-asan -j "$jobs" --target morva-tests
stage "ASan+UBSan build"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
stage "ASan+UBSan tests"

# 2. TSan: the tests of the threaded paths, then the real show for a while.
configure build-tsan thread
cmake --build build-tsan -j "$jobs" --target morva-tests
stage "TSan build"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
ctest --test-dir build-tsan -L threaded -j "$jobs" --output-on-failure
show_dir=$(mktemp -d)
trap 'rm -rf "$show_dir"' EXIT
cp "$data/morva.dat" "$data/morva.mp3" "$show_dir/"
(cd "$show_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$OLDPWD/build-tsan/morva" >out 2>err) &
show=$!
sleep 8
kill -TERM "$show"
show_status=0
wait "$show" || show_status=$?
if [[ $show_status -ne 0 ]] || grep -q "ThreadSanitizer" "$show_dir/err"; then
    cat "$show_dir/err" >&2
    echo "ci-sanitizers: the show under TSan ended with status $show_status" >&2
    exit 1
fi
stage "TSan tests and show"

# 3. Fuzzing, each target for a bounded time.
bash scripts/fuzz.sh all "$fuzz_seconds"
stage "fuzzing"
echo "ci-sanitizers: all passed in $((SECONDS - start)) s"
