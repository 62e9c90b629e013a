# Sourced by the scripts that drive Ardour 7 headless (ardour7-lua with the
# dummy audio backend): a private home for Ardour, the bundle scanned into it,
# and Lua scripts run with a time limit. Nothing outside the given folder is
# read or written: the user's own Ardour configuration, plug-in cache and
# plug-in folders stay untouched.

ardour_fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# ardour_home_setup FOLDER: a fresh, empty home in FOLDER for everything below.
# A FOLDER left by an earlier run is emptied first; any other folder that is
# not empty is refused, so a wrong argument cannot wipe someone's files.
ardour_home_setup() {
    ardour_root=$1
    if [ -e "$ardour_root" ] && [ ! -f "$ardour_root/.ardour-test-home" ] &&
        [ -n "$(ls -A "$ardour_root" 2>/dev/null)" ]; then
        ardour_fail "$ardour_root is not empty and was not made by these scripts"
    fi
    rm -rf "$ardour_root"
    mkdir -p "$ardour_root"
    touch "$ardour_root/.ardour-test-home"
    ardour_root=$(cd "$ardour_root" && pwd)
    export HOME=$ardour_root/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
    # Only the bundle under test is scanned, not whatever the machine has in
    # /usr/lib/vst3 or /usr/local/lib/vst3.
    export VST3_PATH=$HOME/.vst3
    # Ardour 7.3's AVX-512 buffer mix writes 16 bytes past an export buffer when
    # source and destination lie 32 bytes apart modulo 64, and glibc then aborts
    # at session teardown in about a third of the runs, whatever plug-in is
    # loaded. These flags are its AVX, FMA and SSE routines without AVX-512.
    export ARDOUR_FPU_FLAGS=95
    unset DISPLAY WAYLAND_DISPLAY
    mkdir -p "$VST3_PATH" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$ardour_root/sessions"
    # The dummy backend is hidden unless the configuration asks for it.
    cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
    # Exports as 32-bit float WAV without dither or processing, so the files
    # hold what the plug-in produced.
    cp "$ardour_scripts/export/float-wav.format" "$ardour_scripts/export/float-wav.preset" \
        "$XDG_CONFIG_HOME/ardour7/export/"
}

# ardour_install_bundle BUNDLE [copy]: puts BUNDLE (a link to it, or with
# "copy" a copy of it) in the private plug-in folder and runs Ardour's VST 3
# scanner on it, which writes the plug-in cache ardour7-lua reads.
ardour_install_bundle() {
    local bundle=$1
    [ -d "$bundle" ] || ardour_fail "no VST 3 bundle at $bundle"
    rm -rf "$VST3_PATH/Zorvane.vst3"
    if [ "${2:-}" = copy ]; then
        cp -r "$bundle" "$VST3_PATH/Zorvane.vst3"
        # Ardour's cache keeps whole-second times: the module must look older
        # than a cache written in this second.
        find "$VST3_PATH/Zorvane.vst3" -exec touch -d '-2 minutes' {} +
    else
        ln -s "$(cd "$bundle" && pwd)" "$VST3_PATH/Zorvane.vst3"
    fi
    rm -f "$XDG_CONFIG_HOME/ardour7/plugin_metadata/scan_log"
    local rc=0
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 60 /usr/lib/ardour7/ardour-vst3-scanner -f -q \
        "$VST3_PATH/Zorvane.vst3" >"$ardour_root/scan.txt" 2>&1 || rc=$?
    if [ $rc -ne 0 ] || ! grep -qs 'name="Zorvane"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i; then
        cat "$ardour_root/scan.txt" >&2
        ardour_fail "Ardour's VST 3 scanner did not index $bundle (exit status $rc)"
    fi
}

# ardour_run_lua TITLE LUA... : runs the Lua files, one after the other, in one
# ardour7-lua process after the lines given on standard input (variables for
# the scripts). The last file must print "done" as its last act: a process
# that stops early, even with status 0, has failed.
ardour_run_lua() {
    local title=$1
    shift
    local run=$ardour_root/run.lua out=$ardour_root/$title.log
    cat - "$@" >"$run"
    echo 'print ("done")' >>"$run"
    local rc=0
    timeout -k 10 "${ARDOUR_LUA_TIMEOUT:-120}" ardour7-lua "$run" >"$out" 2>&1 || rc=$?
    # Ardour's own start-up and teardown chatter is left out of the log shown.
    grep -v 'buffer of size\|Reasonable Synth\|Butler\|dispatch of call slot\|encoder is not available\|midnam\|^ *\^ *$\|^$' \
        "$out" | sed "s/^/  [$title] /" || true
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
        ardour_fail "$title: ardour7-lua did not finish within ${ARDOUR_LUA_TIMEOUT:-120} s"
    elif [ $rc -ne 0 ]; then
        ardour_fail "$title: ardour7-lua ended with status $rc"
    elif grep -q '^Error:' "$out"; then
        ardour_fail "$title: $(grep -m1 '^Error:' "$out")"
    elif [ "$(grep -v '^Butler\|^$' "$out" | tail -n 1)" != done ]; then
        ardour_fail "$title: ardour7-lua stopped before the end of its script"
    fi
}
