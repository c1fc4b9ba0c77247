# Shared by the package tests: the release files in dist/ (scripts/release.sh),
# a scratch folder removed at the end, and a way to fail without stopping.
# Environment: MORVA_DIST (the dist/ folder), MORVA_VERSION.
set -euo pipefail
amd64_deb="$MORVA_DIST/morva_${MORVA_VERSION}_amd64.deb"
arm64_deb="$MORVA_DIST/morva_${MORVA_VERSION}_arm64.deb"
data_deb="$MORVA_DIST/morva-data_${MORVA_VERSION}_all.deb"
web_tarball="$MORVA_DIST/morva-web-${MORVA_VERSION}.tar.gz"

# need FILE...: skipped (status 77) unless every file is there.
need() {
    for file in "$@"; do
        if [[ ! -f $file ]]; then
            echo "skipped: $file is missing (make it with scripts/release.sh)"
            exit 77
        fi
    done
}

work=$(mktemp -d)
cleanups=()
at_exit() {
    for step in "${cleanups[@]}"; do eval "$step" || true; done
    rm -rf "$work"
}
trap at_exit EXIT

failed=0
fail() {
    echo "FAILED: $1"
    failed=1
}

# same_frames A B: the PNG frames of two folders, byte for byte, and at least one.
same_frames() {
    local count=0
    for frame in "$1"/frame-*.png; do
        [[ -f $frame ]] || break
        cmp -s "$frame" "$2/$(basename "$frame")" || fail "$(basename "$frame") differs between $1 and $2"
        count=$((count + 1))
    done
    [[ $count -gt 0 ]] || fail "no frames in $1"
    local other
    other=$(find "$2" -name 'frame-*.png' | wc -l)
    [[ $other == "$count" ]] || fail "$2 holds $other frames, $1 holds $count"
    echo "$count frames compared"
}
