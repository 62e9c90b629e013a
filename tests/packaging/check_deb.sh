#!/usr/bin/env bash
# The Debian package as dpkg would install it:
#   check_deb.sh CPACK CPACK_CONFIG WORK [LAUNCHER]
# Builds zorvane_<version>_<arch>.deb with cpack into WORK (emptied first) and
# checks its file list, its fields (dependencies found by dpkg-shlibdeps), what
# lintian says of it, and that the render tool of the unpacked tree renders
# through the unpacked bundle. LAUNCHER, when given, starts the tool (the
# sanitizer build's, which preloads the drawing libraries the bundle unloads).
set -euo pipefail

if [ $# -ne 3 ] && [ $# -ne 4 ]; then
    echo "usage: $0 CPACK CPACK_CONFIG WORK [LAUNCHER]" >&2
    exit 2
fi
cpack=$1
config=$2
work=$(realpath -m -- "$3")
launcher=()
[ -z "${4:-}" ] || launcher=("$4")

fail() {
    echo "check_deb: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$config" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
}
deb=$(find "$work" -maxdepth 1 -name 'zorvane_*.deb')
[ -n "$deb" ] || fail "cpack wrote no zorvane_<version>_<arch>.deb"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "zorvane_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

# Exactly these files, in the system's folders.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(
    sort <<EOF
./usr/bin/zorvane-render
./usr/lib/vst3/Zorvane.vst3/Contents/Resources/moduleinfo.json
./usr/lib/vst3/Zorvane.vst3/Contents/x86_64-linux/Zorvane.so
./usr/share/doc/zorvane/MANUAL.md
./usr/share/doc/zorvane/changelog.gz
./usr/share/doc/zorvane/copyright
./usr/share/man/man1/zorvane-render.1.gz
EOF
)
[ "$files" = "$expected" ] || fail "the package holds
$files
instead of
$expected"
dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qv '^root/root$' && fail "files not owned by root"

# Dependencies come from the binaries: the C and C++ libraries with the
# versions their symbols need, the editor's and the tool's libraries.
depends=$(dpkg-deb -f "$deb" Depends)
items=$(echo "$depends" | tr ',' '\n' | sed -e 's/^ *//' -e 's/ *$//')
for library in 'libc6 (>=' 'libstdc++6 (>=' 'libcairo2' 'libpangocairo-1.0-0' 'libx11-6' 'libsndfile1'; do
    echo "$items" | grep -qF -- "$library" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zorvane ] || fail "package name $(dpkg-deb -f "$deb" Package)"

# Lintian: nothing at all. (Run as root it warns that it runs as root; that
# line is about the run, not the package.)
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
        cat "$work/lintian.log" >&2
        fail "lintian reports the package"
    }
    grep -v '^running with root privileges is not recommended!$' "$work/lintian.log" | grep . &&
        fail "lintian says: $(cat "$work/lintian.log")"
else
    fail "lintian is not installed (scripts/setup.sh installs it)"
fi

# The unpacked tree works on its own: its tool loads its bundle through host/.
dpkg-deb -x "$deb" "$work/root"
"${launcher[@]}" "$work/root/usr/bin/zorvane-render" --plugin "$work/root/usr/lib/vst3/Zorvane.vst3" --length 0.5 --tail 0 \
    -o "$work/out.wav" >"$work/render.log" 2>&1 || {
    cat "$work/render.log" >&2
    fail "the unpacked zorvane-render could not render through the unpacked bundle"
}
grep -q '^Peak ' "$work/render.log" && ! grep -q 'Peak .*-inf dBFS' "$work/render.log" ||
    fail "the render is silent or unreported: $(cat "$work/render.log")"
[ "$(stat -c %s "$work/out.wav")" -gt 190000 ] || fail "out.wav is too short for 0.5 s of stereo"
# The module is stripped, as users get it.
file -L "$work/root/usr/lib/vst3/Zorvane.vst3/Contents/x86_64-linux/Zorvane.so" | grep -q ', stripped' ||
    fail "the module in the package is not stripped"
# Without --plugin the unpacked tool takes the bundle of its own tree
# (<prefix>/bin beside <prefix>/lib/vst3), ahead of the build tree's that it was
# built beside: with that module removed it must fail on that one.
rm "$work/root/usr/lib/vst3/Zorvane.vst3/Contents/x86_64-linux/Zorvane.so"
status=0
"${launcher[@]}" "$work/root/usr/bin/zorvane-render" --length 0.2 --tail 0 -o "$work/default.wav" >"$work/render-default.log" 2>&1 ||
    status=$?
[ "$status" != 0 ] && grep -qF "$work/root/usr/lib/vst3/Zorvane.vst3" "$work/render-default.log" ||
    fail "without --plugin the installed tool did not take the bundle beside it: $(cat "$work/render-default.log")"

echo "check_deb: $(basename "$deb"): $(echo "$files" | wc -l) files, Depends: $depends; lintian clean; the unpacked tool renders through the unpacked bundle"
