#!/usr/bin/env bash
# The Debian package of a build installs with apt-get on this system, puts the
# browser, its dev server, the desktop entry and the icon in their standard
# places, declares its dependencies, and the installed browser runs.
#
#   deb_install.sh BUILD_DIR
#
# Exit 77 (skipped) when not root, without apt-get/dpkg, or when a package
# named nuvrela is already installed (it is never replaced or removed here).
set -u
build=$(cd "${1:?build folder}" && pwd)
package=nuvrela

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; status=1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg >/dev/null && command -v cpack >/dev/null ||
    skip "apt-get, dpkg or cpack is missing"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    skip "a $package package is already installed; it is left alone"
fi

tmp=$(mktemp -d -t nuvrela-deb.XXXXXX)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then
        apt-get remove -y -q "$package" >"$tmp/remove.log" 2>&1 || { echo "could not remove $package:"; cat "$tmp/remove.log"; }
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
status=0

if ! cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb=$(find "$tmp/out" -maxdepth 1 -name "${package}_*.deb" | head -n1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; echo "FAIL: no .deb was written"; exit 1; }
echo "ok: built $(basename "$deb") ($(du -h "$deb" | cut -f1))"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6quick6 qml6-module-qtwebengine qml6-module-qt5compat-graphicaleffects; do
    grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
dpkg-deb -c "$deb" | grep -q 'usr/lib/.*Qt6WebEngine' && fail "the package bundles Qt libraries"

# Every dependency is already on a machine that built the browser, so this
# needs no network.
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: apt-get could not install the package"
    exit 1
fi
installed=1
echo "ok: apt-get installed the package"

for f in /usr/bin/nuvrela /usr/bin/nuvrela-devserver; do
    [ -x "$f" ] || fail "$f is not installed"
done
desktop=/usr/share/applications/nuvrela.desktop
if [ -f "$desktop" ]; then
    grep -q '^Exec=nuvrela %U' "$desktop" || fail "the desktop entry does not pass addresses (%U)"
    for type in x-scheme-handler/http x-scheme-handler/https text/html; do
        grep -q "^MimeType=.*$type" "$desktop" || fail "the desktop entry does not handle $type"
    done
else
    fail "no desktop entry at $desktop"
fi
[ -f /usr/share/icons/hicolor/256x256/apps/nuvrela.png ] || fail "no icon installed"

out=$(timeout 60 /usr/bin/nuvrela --help 2>&1)
rc=$?
if [ $rc -ne 0 ] || ! grep -qi 'usage' <<<"$out"; then
    fail "the installed 'nuvrela --help' exited $rc: $out"
else
    echo "ok: the installed nuvrela --help runs"
fi
out=$(timeout 60 /usr/bin/nuvrela-devserver --help 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "the installed 'nuvrela-devserver --help' exited $rc: $out"

[ $status -eq 0 ] && echo "install_deb passed"
exit $status
