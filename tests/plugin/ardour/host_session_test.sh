#!/bin/bash
# Zorvane in Debian's Ardour 7, headless, as CTest runs it (label "ardour"):
#
#   host_session_test.sh BUNDLE WORK EXPORT_CHECK FACTORY_BANK_LUA RENDER_TOOL
#
# In a private home under WORK: the bundle scanned; a 48 kHz session with a MIDI
# track playing a line with one accent through Zorvane, one parameter set,
# saved and exported; the session reopened in a second process with the
# plug-in, the parameter and the notes back, and exported again; every
# factory preset in Ardour's list under its label, loading each one sets the
# bank's values, and the line played with one of them sounds as the render
# tool plays it with that preset. Every export must hold sound that starts on
# the frame of the first note, as the render tool's does for the MIDI file
# Ardour saved.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 BUNDLE WORK EXPORT_CHECK FACTORY_BANK_LUA RENDER_TOOL" >&2; exit 2; }
ardour_scripts=$(cd "$(dirname "$0")" && pwd)
bundle=$1 work=$2 export_check=$3 factory_bank_lua=$4 render_tool=$5
# shellcheck source=ardour_home.sh
. "$ardour_scripts/ardour_home.sh"
command -v ardour7-lua >/dev/null ||
    ardour_fail "ardour7-lua not found: install Debian's ardour (scripts/setup.sh does), or leave this test out with ctest -LE ardour"
started=$(date +%s)

ardour_home_setup "$work"
ardour_install_bundle "$bundle"
sessions=$ardour_root/sessions exports=$ardour_root/exports
mkdir -p "$exports"
variables() { # session name
    printf 'SESSION_DIR = "%s"\nSESSION_NAME = "%s"\nEXPORT_DIR = "%s"\n' "$sessions/$1" "$1" "$exports"
}

echo "== a new session: the line through Zorvane, a parameter set, saved and exported"
variables line | ardour_run_lua save "$ardour_scripts/session_line.lua" "$ardour_scripts/save_session.lua"
[ -f "$sessions/line/line.ardour" ] || ardour_fail "the session file was not saved"

echo "== the session reopened in a second process, and exported again"
variables line | ardour_run_lua reopen "$ardour_scripts/session_line.lua" "$ardour_scripts/reopen_session.lua"

echo "== the factory presets in Ardour's list, each one loaded"
"$factory_bank_lua" >"$ardour_root/factory_bank.lua" || ardour_fail "the factory bank could not be written as Lua"
{ variables presets; echo "EXPORTED_PRESET = 5"; } |
    ardour_run_lua presets "$ardour_scripts/session_line.lua" "$ardour_root/factory_bank.lua" \
        "$ardour_scripts/factory_presets.lua"

echo "== the exports"
# The line's first note is on beat 1 at 120 BPM, frame 24000 at 48 kHz; the
# plug-in is silent before it and sounds from that very frame on.
midi=$(find "$sessions/line/interchange" -name '*.mid' | head -n 1)
[ -n "$midi" ] || ardour_fail "Ardour saved no MIDI file for the line"
"$render_tool" "$midi" --set "Cutoff=1200 Hz" --length 3 --tail 0 -o "$exports/render.wav" >/dev/null &&
    "$render_tool" "$midi" --preset 5 --length 3 --tail 0 -o "$exports/render-preset.wav" >/dev/null ||
    ardour_fail "the render tool could not play $midi"
status=0
for take in first second render preset render-preset; do
    "$export_check" sound "$exports/$take.wav" 24000 || status=1
done
# The same notes with the same sound: the same level and envelope. The
# oscillators run freely, so each take's waveform stands at another phase.
"$export_check" match "$exports/first.wav" "$exports/second.wav" || status=1
"$export_check" match "$exports/render.wav" "$exports/first.wav" || status=1
# The factory preset Ardour loaded is the sound the render tool plays with it
# (presets 1, 6 and 21 play this line 3 dB or more louder than 5).
"$export_check" match "$exports/render-preset.wav" "$exports/preset.wav" || status=1
[ $status -eq 0 ] || ardour_fail "the exports are not what the session plays"
echo "Ardour session test passed in $(($(date +%s) - started)) s."
