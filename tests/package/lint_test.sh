#!/bin/bash
# The release's packages and files pass Debian's checks: lintian on both
# packages (no errors), the desktop entry through desktop-file-validate, the
# AppStream metadata through appstreamcli, and the manual pages rendered by man
# without a warning. The web tarball holds the web folder and a README.
source "$(dirname "$0")/common.sh"
need "$amd64_deb" "$arm64_deb" "$web_tarball"

for deb in "$amd64_deb" "$arm64_deb"; do
    echo "lintian $(basename "$deb"):"
    lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian reports errors on $deb"
    grep -v "^running with root privileges" "$work/lintian" || true
done

root="$work/root"
dpkg-deb -x "$amd64_deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
for page in "$root"/usr/share/man/man6/*.6.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
    text=$(man -l "$page" 2>/dev/null | col -b)
    for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
        grep -q "^$section" <<<"$text" || fail "$(basename "$page") has no $section section"
    done
done
for size in 16 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x$size/apps/morva.png"
    [[ $(file -b "$icon" 2>/dev/null) == "PNG image data, $size x $size, 8-bit/color RGB, non-interlaced" ]] ||
        fail "icon $icon: $(file -b "$icon" 2>&1)"
done

# The web tarball: the web folder that the browser tests check, file for
# file, and a README. Environment: MORVA_WEB_DIR (build-web).
tar -xzf "$web_tarball" -C "$work"
web="$work/morva-web-$MORVA_VERSION"
for name in index.html page/main.js morva.js morva.wasm mpg123-decoder.min.js morva.dat morva.mp3 \
    manifest.webmanifest service-worker.js README; do
    [[ -f $web/$name ]] || fail "the web tarball has no $name"
done
grep -q "http.server" "$web/README" || fail "the web tarball's README does not say how to serve it"
grep -q "secure origin" "$web/README" || fail "the web tarball's README does not say what offline use needs"
rm -f "$web/README"
diff -r "$MORVA_WEB_DIR" "$web" || fail "the web tarball differs from $MORVA_WEB_DIR"
exit "$failed"
