#!/bin/bash
# The test program's in-process tests all in one process, in a random order, five times over: a test
# that passes only after (or before) another, or only once, fails here. Run after the README's test
# command has built build/ and its data. The seed is printed; give it to repeat that order:
#   scripts/shuffled-tests.sh [SEED]
# The end-to-end tests (CTest label e2e: each runs the built programs in folders of its own) are left
# to CTest, which runs every test in a process of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seed="${1:-$(((RANDOM << 15 | RANDOM) % 99999 + 1))}"
if [[ ! $seed =~ ^[0-9]+$ ]] || ((seed < 1 || seed > 99999)); then
    echo "usage: scripts/shuffled-tests.sh [SEED from 1 to 99999]" >&2
    exit 2
fi
# CTest's list of the e2e tests, as a negative filter.
e2e=$(ctest --test-dir build -N -L e2e | sed -n 's/^ *Test *#[0-9]*: //p' | paste -sd:)
echo "shuffled tests: seed $seed (scripts/shuffled-tests.sh $seed repeats this order)"
start=$SECONDS
cd build/data
status=0
../tests/morva-tests --gtest_shuffle --gtest_repeat=5 --gtest_random_seed="$seed" --gtest_brief=1 \
    --gtest_filter="*-$e2e" || status=$?
echo "shuffled tests: seed $seed, status $status, $((SECONDS - start)) s"
exit $status
