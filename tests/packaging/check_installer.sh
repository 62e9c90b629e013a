#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine in a prefix of its own:
#   check_installer.sh CPACK CPACK_CONFIG WORK WINE_RUN
# CPACK: the cpack program; CPACK_CONFIG: the Windows build's CPackConfig.cmake; WORK: a scratch folder
# (emptied first; the prefix is WORK/wine-prefix); WINE_RUN: scripts/wine-run.sh.
# Builds Zorvane-<version>-windows-x64-setup.exe with cpack, then: a silent
# install, once more over it, a render through the installed tool and bundle, a
# silent uninstall that keeps a user preset, an uninstall after the bundle was
# deleted by hand, and a setup refused by a folder it cannot write into and by
# a 32-bit Windows.
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 CPACK CPACK_CONFIG WORK WINE_RUN" >&2
    exit 2
fi
cpack=$1
config=$2
work=$(realpath -m -- "$3")
wine_run=$4
prefix=$work/wine-prefix

fail() {
    echo "check_installer: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G NSIS --config "$config" -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack -G NSIS failed"
}
setup=$(find "$work/package" -maxdepth 1 -name 'Zorvane-*-windows-x64-setup.exe')
[ -n "$setup" ] || fail "cpack wrote no Zorvane-<version>-windows-x64-setup.exe"
version=$(basename "$setup" | sed -e 's/^Zorvane-//' -e 's/-windows-x64-setup\.exe$//')

wine() { "$wine_run" "$prefix" "$@"; }
# An uninstaller copies itself to the temporary folder and returns at once:
# wait for every program of the prefix to end.
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
settle() { WINEPREFIX=$prefix "$wineserver" -w; }

wine cmd /c ver >/dev/null # makes the prefix
drive_c=$prefix/drive_c
vst3="$drive_c/Program Files/Common Files/VST3"
bundle="$vst3/Zorvane.vst3"
program="$drive_c/Program Files/Quenfield/Zorvane"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvane'
appdata=$(wine cmd /c echo '%APPDATA%' | tr -d '\r')
presets=$(WINEPREFIX=$prefix winepath -u "$appdata" 2>/dev/null || true)
if [ -z "$presets" ]; then
    # C:\users\<name>\AppData\Roaming without winepath
    presets=$drive_c/$(echo "${appdata#C:\\}" | tr '\\' '/')
fi
presets=$presets/Quenfield/Zorvane/Presets

# The uninstall entries of the 64-bit registry view named Zorvane, as "name|value" lines.
uninstall_entries() {
    wine reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' "Z:$work/uninstall.reg" /y >/dev/null
    iconv -f UTF-16LE -t UTF-8 "$work/uninstall.reg" | tr -d '\r' | grep -c '^"DisplayName"="Zorvane"$' || true
}
value_of() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'; }
bundle_files() { (cd "$vst3" && find Zorvane.vst3 -type f | sort); }

mkdir -p "$presets"
printf 'a user preset the uninstaller must keep\n' >"$presets/Mine.zorvpreset"

# A silent install, and the same setup once more over it.
wine "$setup" /S || fail "the silent install failed ($?)"
[ -f "$bundle/Contents/x86_64-win/Zorvane.vst3" ] || fail "no bundle in Common Files\\VST3"
[ ! -e "$drive_c/Program Files (x86)/Common Files/VST3/Zorvane.vst3" ] || fail "the bundle went to the 32-bit Common Files"
first_files=$(bundle_files)
wine "$setup" /S || fail "the second silent install failed ($?)"
[ "$(bundle_files)" = "$first_files" ] || fail "the second install changed the bundle's files: $(bundle_files)"
[ "$(ls "$vst3")" = Zorvane.vst3 ] || fail "the VST3 folder holds $(ls "$vst3") after two installs"
[ "$(uninstall_entries)" = 1 ] || fail "$(uninstall_entries) uninstall entries named Zorvane after two installs"
[ "$(value_of Publisher)" = Quenfield ] || fail "publisher \"$(value_of Publisher)\""
[ "$(value_of DisplayVersion)" = "$version" ] || fail "version \"$(value_of DisplayVersion)\", not $version"
size=$(value_of EstimatedSize)
[ -n "$size" ] && [ $((size)) -gt 500 ] || fail "estimated size \"$size\" KB"
if wine reg query 'HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Zorvane' >/dev/null 2>&1; then
    fail "the uninstall entry went to the 32-bit registry view"
fi
for f in zorvane-render.exe MANUAL.md LICENSE.txt Uninstall.exe; do
    [ -f "$program/$f" ] || fail "no $f in the program folder"
done

# The installed tool renders through the installed bundle, loaded by host/.
wine "C:\\Program Files\\Quenfield\\Zorvane\\zorvane-render.exe" --plugin 'C:\Program Files\Common Files\VST3\Zorvane.vst3' \
    --length 0.5 --tail 0 -o "Z:$work/out.wav" >"$work/render.log" 2>&1 || {
    cat "$work/render.log" >&2
    fail "rendering through the installed bundle failed"
}
grep -q '^Peak ' "$work/render.log" && ! grep -q 'Peak .*-inf dBFS' "$work/render.log" ||
    fail "the render is silent or unreported: $(cat "$work/render.log")"
[ "$(stat -c %s "$work/out.wav")" -gt 190000 ] || fail "out.wav is too short for 0.5 s of stereo"
# Without --plugin the installed tool takes the installed bundle, ahead of the
# build tree's that it was built beside: with the installed module removed it
# must fail on that one.
rm "$bundle/Contents/x86_64-win/Zorvane.vst3"
status=0
wine "C:\\Program Files\\Quenfield\\Zorvane\\zorvane-render.exe" --length 0.2 --tail 0 -o "Z:$work/default.wav" \
    >"$work/render-default.log" 2>&1 || status=$?
[ "$status" != 0 ] && grep -q 'Common Files' "$work/render-default.log" ||
    fail "without --plugin the installed tool did not look in Common Files\\VST3 first: $(cat "$work/render-default.log")"

# A silent uninstall: the bundle, the program folder and the entry go, the preset stays.
wine "C:\\Program Files\\Quenfield\\Zorvane\\Uninstall.exe" /S || fail "the silent uninstall failed ($?)"
settle
[ ! -e "$bundle" ] || fail "the bundle is still there after the uninstall"
[ ! -e "$program" ] || fail "the program folder is still there: $(ls "$program")"
[ "$(uninstall_entries)" = 0 ] || fail "the uninstall entry is still there"
grep -q 'must keep' "$presets/Mine.zorvpreset" || fail "the uninstall removed or changed the user preset"

# An uninstall after the bundle was deleted by hand still ends cleanly.
wine "$setup" /S || fail "the install for the second uninstall failed ($?)"
rm -rf "$bundle"
wine "C:\\Program Files\\Quenfield\\Zorvane\\Uninstall.exe" /S || fail "the uninstall without a bundle failed ($?)"
settle
[ ! -e "$program" ] && [ "$(uninstall_entries)" = 0 ] || fail "the uninstall without a bundle left the program behind"

# A VST3 folder nobody may write into (root ignores permission bits, so it is a
# link into /proc, where no one can create files): the setup refuses with exit
# code 2 (its message box says why) and installs nothing.
rm -rf "$vst3"
ln -s /proc/1 "$vst3"
status=0
wine "$setup" /S || status=$?
rm "$vst3"
[ "$status" = 2 ] || fail "a setup into an unwritable folder ended with $status, not 2"
[ ! -e "$program" ] && [ "$(uninstall_entries)" = 0 ] || fail "the refused setup installed something"

# A 32-bit Windows (a 32-bit prefix, run by Wine's 32-bit loader): the setup
# refuses with exit code 2 (its message box says why) and installs nothing.
win32_prefix=$work/wine-prefix-32bit
wine32=/usr/lib/wine/wine
[ -x "$wine32" ] || fail "no 32-bit Wine loader at $wine32 (scripts/setup.sh installs wine32:i386)"
run32() { env -u DISPLAY -u WAYLAND_DISPLAY WINEARCH=win32 WINEPREFIX=$win32_prefix WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine32" "$@"; }
run32 wineboot -i >"$work/wineboot-32bit.log" 2>&1 || fail "wineboot failed in the 32-bit prefix"
WINEPREFIX=$win32_prefix "$wineserver" -w
[ ! -d "$win32_prefix/drive_c/windows/syswow64" ] || fail "the 32-bit prefix is a 64-bit one"
status=0
run32 "$setup" /S || status=$?
WINEPREFIX=$win32_prefix "$wineserver" -w
[ "$status" = 2 ] || fail "the setup on a 32-bit Windows ended with $status, not 2"
[ ! -e "$win32_prefix/drive_c/Program Files/Quenfield" ] && [ ! -e "$win32_prefix/drive_c/Program Files/Common Files/VST3" ] ||
    fail "the setup installed something on a 32-bit Windows"

echo "check_installer: $(basename "$setup"): installed twice as once, rendered from Common Files\\VST3, uninstalled (the preset kept), also without its bundle; an unwritable folder and a 32-bit Windows refused"
