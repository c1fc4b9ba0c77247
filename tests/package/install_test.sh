#!/bin/bash
# The amd64 package and the data package installed system-wide together (as
# root only; skipped otherwise, or when either is already installed): the
# programs run from a folder without data, morva-render draws the build
# tree's frames, the manual page is found, and purging both leaves none of
# their files. Environment: MORVA_RENDER.
source "$(dirname "$0")/common.sh"
need "$amd64_deb" "$data_deb"
if [[ $(id -u) != 0 ]]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
for package in morva morva-data; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        echo "skipped: $package is installed on this machine already; the test would remove it"
        exit 77
    fi
done
frames=${MORVA_PACKAGE_FRAMES:-60}
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

files=$(for deb in "$amd64_deb" "$data_deb"; do dpkg-deb -c "$deb"; done |
    awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
cleanups+=("apt_get purge morva morva-data >/dev/null 2>&1")
apt_get install "$amd64_deb" "$data_deb" >/dev/null || { fail "apt-get install $amd64_deb $data_deb"; exit 1; }

mkdir "$work/empty" "$work/built" "$work/installed"
cd "$work/empty"
version=$(/usr/games/morva --version | head -n 1)
[[ $version == "morva $MORVA_VERSION" ]] || fail "morva --version said: $version"
"$MORVA_RENDER" --fps 2 --limit "$frames" --quiet --frames "$work/built" >"$work/built.out"
/usr/games/morva-render --fps 2 --limit "$frames" --quiet --frames "$work/installed" >"$work/installed.out" ||
    fail "the installed morva-render ended with status $?"
cmp -s "$work/built.out" "$work/installed.out" || fail "the exit texts differ"
same_frames "$work/built" "$work/installed"
# The show itself plays the installed data (no window or sound device here:
# SDL's dummy drivers) until a SIGTERM ends it like Escape, with the exit text.
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s TERM 10 /usr/games/morva >"$work/show.out" 2>"$work/show.err" ||
    status=$?
[[ $status == 124 ]] || fail "morva ended by itself with status $status: $(cat "$work/show.err")"
cmp -s "$work/show.out" "$work/built.out" || fail "morva's exit text differs: $(head -c 200 "$work/show.out")"
[[ -z $(ls -A "$work/empty") ]] || fail "the programs left files in the folder they started from"
[[ $(man -w morva) == /usr/share/man/man6/morva.6.gz ]] || fail "man -w morva: $(man -w morva 2>&1)"
[[ -f /usr/share/icons/hicolor/48x48/apps/morva.png ]] || fail "no icon installed"

apt_get purge morva morva-data >/dev/null || fail "apt-get purge morva morva-data"
cleanups=()
left=()
while read -r path; do
    [[ -e $path || -L $path ]] && left+=("$path")
done <<<"$files"
for folder in /usr/share/games/morva /usr/share/doc/morva /usr/share/doc/morva-data; do
    [[ -e $folder ]] && left+=("$folder")
done
((${#left[@]} == 0)) || fail "purging left: ${left[*]}"
exit "$failed"
