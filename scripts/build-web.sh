#!/bin/bash
# Usage: scripts/build-web.sh [DATA_DIR]   (default: the native build's data,
# build/data or the MORVA_PREBUILT_DATA it was configured with)
# Builds the show as a static web page into build-web/: index.html, the
# page's scripts (page/), the WebAssembly show (morva.js, morva.wasm), the MP3
# decoder, the show's data, the app manifest with its icons, the licence
# (LICENSE) and the notices of what it ships (NOTICES.txt), and the service
# worker that keeps all of these for visits without the server. Any static
# web server can host the folder.
#
# Needs: emscripten (em++), libstb-dev, node and npm, the web/ packages
# (npm ci in web/), and the native build's data (scripts/setup.sh web makes
# all of these).
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-web
objects=build-web-obj
data="${1:-}"
if [[ -z $data ]]; then
    data=$(sed -n 's/^MORVA_PREBUILT_DATA:PATH=//p' build/CMakeCache.txt 2>/dev/null || true)
    data="${data:-build/data}"
fi

for need in em++ emcmake node; do
    command -v "$need" >/dev/null || { echo "build-web: $need is missing (Debian: emscripten, nodejs)" >&2; exit 1; }
done
icons=$data/icons/hicolor
for file in morva.dat morva.mp3 "icons/hicolor/192x192/apps/morva.png" "icons/hicolor/512x512/apps/morva.png"; do
    [[ -f $data/$file ]] || { echo "build-web: $data/$file is missing: build the native programs first" >&2; exit 1; }
done
decoder=web/node_modules/mpg123-decoder/dist/mpg123-decoder.min.js
[[ -f $decoder ]] || { echo "build-web: $decoder is missing: run npm ci in web/" >&2; exit 1; }

# emscripten 3.1.6 at -O1 and above needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
[[ -f $objects/build.ninja ]] || emcmake cmake -S . -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$objects"

# Written afresh each time, so nothing stale is left in the folder.
rm -rf "$out"
mkdir -p "$out"
cp "$objects/morva.js" "$objects/morva.wasm" "$out/"
cp web/index.html web/manifest.webmanifest "$out/"
mkdir -p "$out/page"
cp web/page/*.js "$out/page/"
cp "$icons/192x192/apps/morva.png" "$out/icon-192.png"
cp "$icons/512x512/apps/morva.png" "$out/icon-512.png"
cp "$decoder" "$out/"
cp "$data/morva.dat" "$data/morva.mp3" "$out/"
# The licence, and the notices of every work the folder ships (linked from the
# page's foot): the release's copyright file with the complete texts of the
# licences it names without holding them.
cp LICENSE "$out/LICENSE"
{
    cat packaging/copyright
    for licence in Apache-2.0 LGPL-2.1; do
        printf '\n\n---- The complete text of %s ----\n\n' "$licence"
        cat "/usr/share/common-licenses/$licence"
    done
} >"$out/NOTICES.txt"
# Last, once every file is in the folder: the worker lists them all.
node web/write-service-worker.cjs "$out"
echo "build-web: the show is in $out/ (serve it as a static folder, open index.html)"
