#!/bin/bash
# Set up a fresh Debian machine for morva, then play the show or run the tests.
#   scripts/setup.sh play   install what is missing, build, make the data, play
#                           (or, with no display, render the show to build/morva.mp4)
#   scripts/setup.sh test   install what is missing, build, run the tests
#   scripts/setup.sh web    install what is missing, build, make the web page in
#                           build-web/ and serve it on http://127.0.0.1:8000/
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-play}"
case "$mode" in
    play | test | web) ;;
    *)
        echo "usage: scripts/setup.sh play|test|web" >&2
        exit 2
        ;;
esac

# What the build, the show, its data generator, its video export (ffmpeg) and
# the web build's PNG decoder (stb_image.h) need.
PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libmpg123-dev libmp3lame-dev libpng-dev
          libfreetype-dev fonts-dejavu-core libgtest-dev libbenchmark-dev libhwy-dev ffmpeg libstb-dev)
# What the tests add: a virtual X server and a way to type into its windows
# (screenshots of it are taken with ffmpeg, above), and a sound server to stop
# under the show.
if [[ $mode == test ]]; then
    PACKAGES+=(xvfb xdotool pulseaudio)
    # The release's packages (scripts/release.sh) and their checks.
    PACKAGES+=(dpkg-dev debugedit lintian desktop-file-utils appstream man-db file)
fi
# The web page: emscripten builds it, npm fetches its MP3 decoder and the
# browser tests' driver, and the tests run it in Chromium, Firefox and WebKit
# (WebKitGTK's WebDriver, under the virtual X server above). Node and npm may
# come from elsewhere than Debian (with npm inside nodejs): asked for by
# command.
if [[ $mode == test || $mode == web ]]; then
    PACKAGES+=(emscripten)
    if [[ $mode == test ]]; then PACKAGES+=(chromium firefox-esr webkit2gtk-driver); fi
    command -v node >/dev/null || PACKAGES+=(nodejs)
    command -v npm >/dev/null || PACKAGES+=(npm)
fi
# On x86-64 the tests also cross-build the show for ARM64 and run it under
# emulation: the cross compiler, qemu-user, and the arm64 -dev packages beside
# the native ones (multiarch).
arm64_cross=false
if [[ $mode == test && $(dpkg --print-architecture) == amd64 ]]; then
    arm64_cross=true
    PACKAGES+=(g++-aarch64-linux-gnu qemu-user)
    for p in libsdl2-dev libmpg123-dev libmp3lame-dev libpng-dev libfreetype-dev libhwy-dev libgtest-dev; do
        PACKAGES+=("$p:arm64")
    done
fi

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        if $arm64_cross && ! dpkg --print-foreign-architectures | grep -qx arm64; then
            dpkg --add-architecture arm64
        fi
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "morva needs these Debian packages: ${missing[*]}" >&2
        if $arm64_cross && ! dpkg --print-foreign-architectures | grep -qx arm64; then
            echo "first add the arm64 architecture: sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
        fi
        echo "install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

if [[ $mode == test || $mode == web ]]; then
    (cd web && npm ci --no-audit --no-fund)
    bash scripts/build-web.sh
fi

if $arm64_cross; then
    bash scripts/build-arm64.sh
    # The release files in dist/, packaged from the three trees just built.
    bash scripts/release.sh
fi

if [[ $mode == test ]]; then
    exec ctest --test-dir build --output-on-failure -j2
fi

if [[ $mode == web ]]; then
    echo "morva: the show is on http://127.0.0.1:8000/ (Ctrl-C stops the server)"
    cd build-web
    exec python3 -m http.server 8000 --bind 127.0.0.1
fi

# Without a display the show is rendered to a video file instead.
video="$PWD/build/morva.mp4"
render_video() {
    echo "morva: $1, so the show is rendered to a video file instead: $video" >&2
    (cd build/data && ../morva-render --video "$video")
    echo "morva: the show is in $video" >&2
}

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    render_video "no display is available here (neither DISPLAY nor WAYLAND_DISPLAY is set)"
    exit 0
fi
# SDL falls back to an invisible off-screen driver when it reaches no display;
# naming the desktop's drivers makes that a "no display" error instead.
if [[ -z ${SDL_VIDEODRIVER:-} ]]; then
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
        export SDL_VIDEODRIVER=wayland,x11
    else
        export SDL_VIDEODRIVER=x11
    fi
fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
(cd build/data && ../morva 2>"$errors") || status=$?
if grep -q '^morva: no display' "$errors"; then
    cat "$errors" >&2
    render_video "no display could be opened"
    exit 0
fi
cat "$errors" >&2
exit "$status"
