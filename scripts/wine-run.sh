#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The Windows build's CMAKE_CROSSCOMPILING_EMULATOR, so that ctest (and the
# test discovery after each link) runs the test programs this way. PREFIX is
# created on first use (wineboot -i once, under a lock, since ctest starts
# several programs at the same time) and is never a user's own: no program run
# here can touch ~/.wine. No display is handed on, and the prefix uses Wine's null
# display driver: windows, menus and dialogs exist and draw into memory, but none
# can appear on a real X server or wait for someone to close it there.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 PREFIX PROGRAM [ARGS...]" >&2
    exit 2
fi
# Wine wants an absolute prefix.
prefix=$(realpath -m -- "$1")
shift

wine=${ZORVANE_WINE:-}
if [ -z "$wine" ]; then
    # Debian's wine64 package keeps its loader in Wine's library folder.
    for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine=$candidate
            break
        fi
    done
fi
if [ -z "$wine" ]; then
    echo "$0: no Wine loader found (install wine64, or set ZORVANE_WINE)" >&2
    exit 2
fi
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installer: the prefix stays offline and silent.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Named after what the prefix holds: a prefix made before the null driver is made anew.
ready=$prefix/.zorvane-prefix-ready-null-display
if [ ! -e "$ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -e "$ready" ]; then
        # A server left from an older prefix there must not write into the new one.
        "$wineserver" -k >/dev/null 2>&1 || true
        rm -rf "$prefix"
        "$wine" wineboot -i >"$prefix.boot.log" 2>&1 || {
            echo "$0: wineboot -i failed in $prefix (see $prefix.boot.log)" >&2
            exit 2
        }
        "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$prefix.boot.log" 2>&1 || {
            echo "$0: cannot select the null display driver in $prefix (see $prefix.boot.log)" >&2
            exit 2
        }
        # Everything wineboot and reg wrote is on disk once their server has gone.
        "$wineserver" -w
        # GDI+ finds no font at all in a fresh prefix without these.
        fonts=$prefix/drive_c/windows/Fonts
        mkdir -p "$fonts"
        if ! cp /usr/share/wine/fonts/tahoma*.ttf "$fonts/"; then
            echo "$0: warning: Wine's Tahoma fonts are missing (install fonts-wine)" >&2
        fi
        touch "$ready"
    fi
    exec 9>&-
fi

# Now and then (a few times in ten thousand starts, under load) Wine's loader
# ends with status 1 within milliseconds, before the program runs, and prints
# nothing. A test program always prints something first, so such a start is
# tried once more; it is reported, never hidden. The output is kept in files
# until the program ends, to tell the two cases apart. Also now and then, Wine's own
# process fails glibc's check of its libraries while it exits ("Inconsistency
# detected by ld.so", status 127): the program's own status is lost with it, so
# that run is tried once more too, and said so.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    started=$(date +%s%N)
    status=0
    "$wine" "$@" >"$out" 2>"$err" || status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    if [ "$attempt" = 1 ] && [ "$status" -eq 1 ] && [ "$elapsed" -lt 1000 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
        echo "$0: Wine ended with status $status after $elapsed ms before $1 printed anything; starting it once more" >&2
        continue
    fi
    if [ "$attempt" = 1 ] && [ "$status" -eq 127 ] && grep -q '^Inconsistency detected by ld\.so: ' "$err"; then
        echo "$0: Wine failed ld.so's check as $1 ended (status 127, $(grep -m1 '^Inconsistency' "$err")); running it once more" >&2
        continue
    fi
    break
done
cat "$out"
cat "$err" >&2
exit "$status"
