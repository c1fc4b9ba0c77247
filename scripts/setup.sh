#!/bin/bash
# Set up a fresh Debian machine for morva, then play the show or run the tests.
#   scripts/setup.sh play   install what is missing, build, make the data, play
#   scripts/setup.sh test   install what is missing, build, run the tests
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libmpg123-dev libmp3lame-dev libpng-dev
          libfreetype-dev fonts-dejavu-core libgtest-dev libbenchmark-dev)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "morva needs these Debian packages: ${missing[*]}" >&2
        echo "install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

case "${1:-play}" in
    test)
        ctest --test-dir build --output-on-failure -j2
        ;;
    play)
        cd build/data && exec ../morva
        ;;
    *)
        echo "usage: scripts/setup.sh play|test" >&2
        exit 2
        ;;
esac
