#!/bin/bash
# Zorvane's factory presets in Ardour 7, headless (ardour7-lua, dummy audio
# backend), by hand:
#
#   tests/plugin/ardour/host_presets.sh build/Zorvane.vst3 [OLD.vst3]
#
# Lists the presets Ardour finds, chooses two of them, turns a knob, saves,
# reopens and compares what the session stores. With OLD.vst3 (an earlier
# build), a session made with it is reopened with the new build as well.
# Everything happens in a private home under a temporary folder.
set -euo pipefail
ardour_scripts=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "$1")
old=${2:+$(realpath "$2")}
# shellcheck source=ardour_home.sh
. "$ardour_scripts/ardour_home.sh"
work=$(mktemp -d /tmp/zorvane-ardour.XXXXXX)
trap 'rm -rf "$work"' EXIT
ardour_home_setup "$work/ardour"

run_lua() { # script session
    printf 'SESSION_DIR = "%s"\nSESSION_NAME = "%s"\n' "$ardour_root/sessions/$2" "$2" |
        ARDOUR_LUA_TIMEOUT=300 ardour_run_lua "$2" "$ardour_scripts/$1"
}

status=0
echo "== factory presets, chosen in Ardour, saved, reopened"
ardour_install_bundle "$bundle" copy
run_lua choose_factory_presets.lua presets
run_lua reopen.lua presets
python3 "$ardour_scripts/session_states.py" "$ardour_root/sessions/presets/presets.ardour" \
    "$ardour_root/sessions/presets/presets-reopened.ardour" || status=1

if [ -n "$old" ]; then
    echo "== a session saved with $old, reopened with $bundle"
    ardour_install_bundle "$old" copy
    run_lua turn_knobs.lua earlier
    ardour_install_bundle "$bundle" copy
    run_lua reopen.lua earlier
    python3 "$ardour_scripts/session_states.py" "$ardour_root/sessions/earlier/earlier.ardour" \
        "$ardour_root/sessions/earlier/earlier-reopened.ardour" || status=1
fi
exit $status
