#!/bin/bash
# Zorvane's factory presets in Ardour 7, headless (ardour7-lua, dummy audio
# backend), by hand:
#
#   tests/plugin/ardour/host_presets.sh build/Zorvane.vst3 [OLD.vst3]
#
# Lists the presets Ardour finds, chooses two of them, turns a knob, saves,
# reopens and compares what the session stores. With OLD.vst3 (an earlier
# build), a session made with it is reopened with the new build as well.
# Everything happens in a private HOME under a temporary folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "$1")
old=${2:+$(realpath "$2")}
work=$(mktemp -d /tmp/zorvane-ardour.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    XDG_DATA_HOME=$work/home/.local/share
unset DISPLAY
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$work/sessions"
# The dummy backend is hidden unless the configuration asks for it.
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

install_bundle() {
    rm -rf "$HOME/.vst3/Zorvane.vst3"
    cp -r "$1" "$HOME/.vst3/Zorvane.vst3"
    # Ardour keeps whole-second times in its cache: the module must look older.
    find "$HOME/.vst3/Zorvane.vst3" -exec touch -d '-2 minutes' {} +
    rm -f "$XDG_CONFIG_HOME/ardour7/plugin_metadata/scan_log"
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Zorvane.vst3"
}

run_lua() { # script session
    {
        echo "SESSION_DIR = \"$work/sessions/$2\""
        echo "SESSION_NAME = \"$2\""
        cat "$here/$1"
    } >"$work/run.lua"
    local rc=0
    timeout 300 ardour7-lua "$work/run.lua" >"$work/out.txt" 2>&1 || rc=$?
    grep -v 'buffer of size\|Reasonable Synth\|Butler\|dispatch of call slot' "$work/out.txt" || true
    if [ $rc -ne 0 ] || grep -q '^Error:' "$work/out.txt"; then
        echo "ardour7-lua failed on $1" >&2
        exit 1
    fi
}

status=0
echo "== factory presets, chosen in Ardour, saved, reopened"
install_bundle "$bundle"
run_lua choose_factory_presets.lua presets
run_lua reopen.lua presets
python3 "$here/session_states.py" "$work/sessions/presets/presets.ardour" \
    "$work/sessions/presets/presets-reopened.ardour" || status=1

if [ -n "$old" ]; then
    echo "== a session saved with $old, reopened with $bundle"
    install_bundle "$old"
    run_lua turn_knobs.lua earlier
    install_bundle "$bundle"
    run_lua reopen.lua earlier
    python3 "$here/session_states.py" "$work/sessions/earlier/earlier.ardour" \
        "$work/sessions/earlier/earlier-reopened.ardour" || status=1
fi
exit $status
