#!/bin/bash
# The release's packages and files pass Debian's checks: lintian -I --pedantic
# on the three packages (no error or warning, and no tag beyond the few
# informational ones below), the desktop entry through desktop-file-validate,
# the AppStream metadata through appstreamcli, and the manual pages rendered
# by man without a warning. The programs' package depends on the same version
# of the data package, which alone holds the show's data. The web tarball
# holds the web folder, its licence, its notices and a README.
source "$(dirname "$0")/common.sh"
need "$amd64_deb" "$arm64_deb" "$data_deb" "$web_tarball"

# The one informational tag that stays, and why: the programs' message for a
# 16-bit picture keeps the show's original words, "avaiable" among them.
accepted=("spelling-error-in-binary avaiable available ")
for deb in "$amd64_deb" "$arm64_deb" "$data_deb"; do
    echo "lintian -I --pedantic $(basename "$deb"):"
    lintian -I --pedantic --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
        fail "lintian reports errors or warnings on $deb"
    grep -v "^running with root privileges" "$work/lintian" || true
    # Each tag as "TAG CONTEXT", after the "X: package:" in front of it.
    while read -r tag; do
        known=false
        for entry in "${accepted[@]}"; do [[ $tag == "$entry"* ]] && known=true; done
        $known || fail "lintian on $(basename "$deb"): $tag"
    done < <(sed -n 's/^[EWIPXC]: [^ ]*: //p' "$work/lintian")
done

field() { dpkg-deb -f "$1" "$2"; }
for deb in "$amd64_deb" "$arm64_deb" "$data_deb"; do
    [[ $(field "$deb" Maintainer) == "morva developers <"*">" ]] ||
        fail "$(basename "$deb"): Maintainer: $(field "$deb" Maintainer)"
done
for deb in "$amd64_deb" "$arm64_deb"; do
    [[ ", $(field "$deb" Depends), " == *", morva-data (= $MORVA_VERSION), "* ]] ||
        fail "$(basename "$deb") does not depend on morva-data (= $MORVA_VERSION): $(field "$deb" Depends)"
    dpkg-deb -c "$deb" | grep -q " ./usr/share/games/" && fail "$(basename "$deb") holds the show's data"
done
[[ $(field "$data_deb" Architecture) == all ]] || fail "morva-data is not Architecture: all"
data_files=$(dpkg-deb -c "$data_deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')
[[ $data_files == "./usr/share/doc/morva-data/changelog.gz ./usr/share/doc/morva-data/copyright ./usr/share/games/morva/morva.dat ./usr/share/games/morva/morva.mp3 " ]] ||
    fail "morva-data holds: $data_files"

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

# Each package's copyright file is the project's.
for deb in "$amd64_deb" "$data_deb"; do
    package=$(field "$deb" Package)
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$package/copyright" | cmp -s - "$MORVA_SOURCE_DIR/packaging/copyright" ||
        fail "$package's copyright file is not packaging/copyright"
done

# The web tarball: the web folder that the browser tests check, file for
# file, and a README. Its notices are the copyright file with the licences it
# only refers to in full, linked from the page. Environment: MORVA_WEB_DIR
# (build-web), MORVA_SOURCE_DIR.
tar -xzf "$web_tarball" -C "$work"
web="$work/morva-web-$MORVA_VERSION"
for name in index.html page/main.js morva.js morva.wasm mpg123-decoder.min.js morva.dat morva.mp3 \
    manifest.webmanifest service-worker.js README LICENSE NOTICES.txt; do
    [[ -f $web/$name ]] || fail "the web tarball has no $name"
done
grep -q "http.server" "$web/README" || fail "the web tarball's README does not say how to serve it"
grep -q "secure origin" "$web/README" || fail "the web tarball's README does not say what offline use needs"
cmp -s "$web/LICENSE" "$MORVA_SOURCE_DIR/LICENSE" || fail "the web tarball's LICENSE is not the project's"
cmp -s <(head -c "$(stat -c %s "$MORVA_SOURCE_DIR/packaging/copyright")" "$web/NOTICES.txt") "$MORVA_SOURCE_DIR/packaging/copyright" ||
    fail "NOTICES.txt does not begin with the copyright file"
for text in "Apache License" "GNU LESSER GENERAL PUBLIC LICENSE"; do
    grep -q "$text" "$web/NOTICES.txt" || fail "NOTICES.txt lacks the text of the $text"
done
grep -q 'href="NOTICES.txt"' "$web/index.html" || fail "the page does not link its notices"
rm -f "$web/README"
diff -r "$MORVA_WEB_DIR" "$web" || fail "the web tarball differs from $MORVA_WEB_DIR"
exit "$failed"
