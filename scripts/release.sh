#!/bin/bash
# Usage: scripts/release.sh
# Makes the release files into dist/:
#   morva_VERSION_amd64.deb      the programs, manual pages, desktop entry and icons
#                                from the native build (build/), on an x86-64 machine
#   morva_VERSION_arm64.deb      the same from the ARM64 cross-build (build-arm64/), on
#                                x86-64, or from the native build on an ARM64 machine
#   morva-data_VERSION_all.deb   the show's data, for every architecture (morva
#                                depends on the same version of it)
#   morva-web-VERSION.tar.gz     the web page (build-web/), for any static web server
#   SHA256SUMS                   the checksums of the four
# Trees already built (scripts/setup.sh test builds all three) are packaged as
# they are; missing ones are built first. The builds take Debian's hardening
# flags (CMakeLists.txt). The files are reproducible: the same commit gives the
# same bytes from any folder at any time (file times are the last commit's,
# SOURCE_DATE_EPOCH; archives in name order, owned by root; programs stripped,
# their build IDs hashed from what is shipped; no build path in them).
#
# Needs: dpkg-dev (dpkg-shlibdeps), debugedit, binutils-aarch64-linux-gnu for
# the ARM64 package, and what the builds need (scripts/setup.sh test installs all).
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(morva VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
maintainer="morva developers <developers@morva.org>"
host=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p dist

# The native build, configured again so the metadata carries the commit's date.
native_build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target morva morva-render morva-archive morva-data >/dev/null
}

arm64_build() {
    if [[ -f build-arm64/build.ninja ]]; then
        cmake -S . -B build-arm64 >/dev/null
        cmake --build build-arm64 -j2 --target morva morva-render morva-archive >/dev/null
    else
        bash scripts/build-arm64.sh >/dev/null
    fi
}

# Built incrementally: a tree already built is only copied into build-web/ again.
web_build() {
    [[ -d web/node_modules ]] || (cd web && npm ci --no-audit --no-fund)
    bash scripts/build-web.sh >/dev/null
}

# Every file and folder of a tree: root-owned modes without group or other
# write, and the commit's time.
normalise_tree() {
    chmod -R u+rwX,go+rX,go-w "$1"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# docs ROOT PACKAGE: the copyright file and the changelog of a package.
docs() {
    local doc="$1/usr/share/doc/$2"
    mkdir -p "$doc"
    cp packaging/copyright "$doc/copyright"
    printf 'morva (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
        "$version" "$version" "$maintainer" "$(date -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n >"$doc/changelog.gz"
}

# deb ROOT NAME: dist/NAME.deb from ROOT, whose DEBIAN/control is written up to
# its Installed-Size; the sums, the size, the file modes and times are added here.
deb() {
    local root=$1 name=$2
    (cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
    local size
    size=$(cd "$root" && find usr -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
    sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$root/DEBIAN/control"
    normalise_tree "$root"
    dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 --build "$root" "dist/$name.deb" >/dev/null
    echo "release: dist/$name.deb"
}

# package TREE ARCH STRIP: dist/morva_VERSION_ARCH.deb from cmake --install of
# TREE, without the show's data (morva-data holds it).
package() {
    local tree=$1 arch=$2 strip=$3
    local root="$work/morva_$arch" scratch="$work/shlibs_$arch"
    DESTDIR="$root" cmake --install "$tree" --prefix /usr >/dev/null
    rm -r "$root/usr/share/games"
    "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$root"/usr/games/*
    # The linker's build ID hashed the debugging data too, whose file names
    # depend on how the compiler was called (ccache gives relative ones): it
    # is computed again from what is shipped.
    for program in "$root"/usr/games/*; do debugedit --build-id --build-id-seed="morva-$version" "$program" >/dev/null; done
    gzip -9n "$root"/usr/share/man/man6/*.6
    docs "$root" morva

    # Depends: the packages of the libraries the programs use, and the data.
    mkdir -p "$scratch/debian"
    printf 'Source: morva\n\nPackage: morva\nArchitecture: any\n' >"$scratch/debian/control"
    local depends
    depends=$(cd "$scratch" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O "$root"/usr/games/* 2>/dev/null |
        sed -n 's/^shlibs:Depends=//p')
    [[ -n $depends ]] || { echo "release: dpkg-shlibdeps found no dependencies for $arch" >&2; exit 1; }

    mkdir -p "$root/DEBIAN"
    cat >"$root/DEBIAN/control" <<CONTROL
Package: morva
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: 0
Depends: $depends, morva-data (= $version)
Recommends: ffmpeg
Section: games
Priority: optional
Description: real-time audiovisual show with its offline renderer
 morva plays a show of about two and a half minutes: a synthesised
 soundtrack and, in step with it, full-screen effects drawn by its own
 software renderer at 640 x 480 in true colour. A journey from dawn to
 night through a mineral world: a valley at sunrise, a liquid stone
 surface that ripples, a title carved in it, a flight through floating
 sculptures and a quiet night sky.
 .
 morva-render renders the same show frame by frame to PNG pictures or,
 with ffmpeg, to a video file; morva-archive lists, extracts and packs
 the show's data archives.
CONTROL
    deb "$root" "morva_${version}_$arch"
}

# dist/morva-data_VERSION_all.deb: the show's data as cmake --install of TREE
# puts it, the same for every architecture.
data_package() {
    local tree=$1
    local root="$work/morva-data" staged="$work/data-staged"
    DESTDIR="$staged" cmake --install "$tree" --prefix /usr >/dev/null
    mkdir -p "$root/usr/share" "$root/DEBIAN"
    mv "$staged/usr/share/games" "$root/usr/share/games"
    docs "$root" morva-data
    cat >"$root/DEBIAN/control" <<CONTROL
Package: morva-data
Source: morva
Version: $version
Architecture: all
Maintainer: $maintainer
Installed-Size: 0
Section: games
Priority: optional
Multi-Arch: foreign
Description: real-time audiovisual show - data
 morva plays a show of about two and a half minutes: a synthesised
 soundtrack and, in step with it, full-screen effects drawn by its own
 software renderer at 640 x 480 in true colour.
 .
 This package holds the show's data, the same on every architecture: its
 archive of pictures, meshes and exit text, and its soundtrack, made from
 the project's code when it was built.
CONTROL
    deb "$root" "morva-data_${version}_all"
}

# The web folder with a README, as dist/morva-web-VERSION.tar.gz.
web_tarball() {
    local name="morva-web-$version"
    mkdir -p "$work/$name"
    cp -r build-web/. "$work/$name/"
    cat >"$work/$name/README" <<README
morva $version for the web browser

This folder is the whole show as a static web page: index.html, its scripts
(page/), the show compiled to WebAssembly (morva.js, morva.wasm), the MP3
decoder, the show's data (morva.dat, morva.mp3), the app manifest with its
icons and a service worker (service-worker.js). Put it on any web server that
serves static files, or try it on this machine:

    python3 -m http.server 8000 --bind 127.0.0.1

then open http://127.0.0.1:8000/ and click (or tap) to start. Opening
index.html straight from the disk (file://) does not work: browsers load the
WebAssembly and the data only from a web server.

morva is free software under the MIT licence (LICENSE). NOTICES.txt credits
the works of others that this folder ships, with their licences; the page
links to it from its foot.

Served from a secure origin (HTTPS, or http://localhost and 127.0.0.1 on the
viewer's own machine), the page can be installed as an app, and after one
visit it plays without the server: the service worker keeps every file of the
folder. Serve the folder as it is, all of it: a new version replaces the
kept one wholly on the visit after all pages of the old one are closed. Over
plain HTTP from another machine the show plays, but is neither kept nor
installable.
README
    normalise_tree "$work/$name"
    tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -C "$work" -cf - "$name" | gzip -9n >"dist/$name.tar.gz"
    echo "release: dist/$name.tar.gz"
}

native_build
files=()
if [[ $host == amd64 ]]; then
    arm64_build
    package build amd64 strip
    package build-arm64 arm64 aarch64-linux-gnu-strip
    files+=("morva_${version}_amd64.deb" "morva_${version}_arm64.deb")
else
    package build "$host" strip
    files+=("morva_${version}_$host.deb")
fi
data_package build
files+=("morva-data_${version}_all.deb")
web_build
web_tarball
files+=("morva-web-$version.tar.gz")
(cd dist && sha256sum "${files[@]}" >SHA256SUMS)
echo "release: dist/SHA256SUMS"
