#!/bin/bash
# Zorvane's step sequencer in Ardour 7, headless (ardour7-lua, dummy audio
# backend), by hand:
#
#   tests/plugin/ardour/host_sequencer.sh build/Zorvane.vst3
#
# Makes a session with the sequencer on, gives it a pattern (as the editor
# would) and a loop range, reopens it and plays it (the playing step comes back
# through the plug-in's output parameter), stops, loops, saves it again, and
# exports the saved session and its reopened copy with ardour7-export: the two
# must hold the same samples. The level of every sixteenth of the exports is
# printed: the pattern's rests are the quiet ones.
# Everything happens in a private HOME under a temporary folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "$1")
pattern=${2:-"C2! C2 C3~ C2 - D#2 C2! G1~"}
work=$(mktemp -d /tmp/zorvane-ardour.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    XDG_DATA_HOME=$work/home/.local/share
unset DISPLAY
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$work/sessions"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
cp -r "$bundle" "$HOME/.vst3/Zorvane.vst3"
find "$HOME/.vst3/Zorvane.vst3" -exec touch -d '-2 minutes' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Zorvane.vst3"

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

session=$work/sessions/seq
echo "== a session with the sequencer on, and the pattern \"$pattern\""
run_lua sequencer_session.lua seq
python3 "$here/sequencer_session.py" "$session/seq.ardour" pattern "$pattern"
# Ardour's default tempo is 120 BPM: the loop runs from step 3 to the end of step 12.
python3 "$here/sequencer_session.py" "$session/seq.ardour" ranges 0 4 0.25 1.5
echo "== reopened: played, stopped, looped, saved again"
run_lua sequencer_play.lua seq
python3 "$here/session_states.py" "$session/seq.ardour" "$session/seq-reopened.ardour"
echo "== exported, the session and its reopened copy"
for snapshot in seq seq-reopened; do
    timeout 300 ardour7-export -b float -o "$work/$snapshot.wav" "$session" "$snapshot" >/dev/null 2>&1
    python3 "$here/sequencer_session.py" "$work/$snapshot.wav" step-levels 120
done
# The PEAK chunk holds a time stamp: compare the samples only.
tail -c 1536000 "$work/seq.wav" | cmp -s - <(tail -c 1536000 "$work/seq-reopened.wav") &&
    echo "the two exports hold the same samples" || { echo "the exports DIFFER"; exit 1; }
