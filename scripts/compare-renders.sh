#!/usr/bin/env bash
# Renders the same sounds with two render tools and requires every output to
# be the same file, bit for bit: the 24 factory presets, the default sound and
# the every-stage sound of scripts/perf.sh, 10 s of the built-in acid line as
# float64, at 44.1, 48 and 96 kHz with blocks of 1, 64, 512 and 4096 samples.
#
# Usage: scripts/compare-renders.sh [-j JOBS] [-q] NEW_TOOL REFERENCE_TOOL
#   A TOOL is a zorvane-render binary or a build directory holding one; each
#   renders with the bundle built beside it. The reference renders are kept in
#   build/compare-cache/<hash of the reference tool> and reused.
#   -q: a quick subset (presets 1, 7, 13, 19, 24, the default and every-stage
#       sounds; 44.1 and 96 kHz; blocks 1 and 512).
# Prints one line per differing render and a summary; exits 1 on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=4
quick=0
while getopts "j:qh" opt; do
    case $opt in
    j) jobs=$OPTARG ;;
    q) quick=1 ;;
    *) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

toolOf() {
    local t=$1
    [ -d "$t" ] && t=$t/tools/render/zorvane-render
    [ -x "$t" ] || { echo "no render tool at $t" >&2; exit 1; }
    realpath "$t"
}
newTool=$(toolOf "$1")
refTool=$(toolOf "$2")

# shellcheck source=scripts/every-stage-settings.sh
source scripts/every-stage-settings.sh # the working folder is the checkout here

if [ "$quick" = 1 ]; then
    sounds=(p1 p7 p13 p19 p24 default every)
    rates=(44100 96000)
    blocks=(1 512)
else
    sounds=(default every)
    for p in $(seq 1 24); do sounds+=("p$p"); done
    rates=(44100 48000 96000)
    blocks=(1 64 512 4096)
fi

cache=build/compare-cache/$(sha256sum "$refTool" "$(dirname "$refTool")/../../Zorvane.vst3"/Contents/*/Zorvane.so 2>/dev/null |
    sha256sum | cut -c1-16)
mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# $1 tool, $2 output, $3 sound, $4 rate, $5 block
render() {
    local args=(--rate "$4" --block "$5" --length 8 --tail 2 --format float64 -o "$2")
    case $3 in
    default) ;;
    every) args+=("${every[@]}") ;;
    p*) args=(--preset "${3#p}" "${args[@]}") ;;
    esac
    "$1" "${args[@]}" >/dev/null 2>"$2.log" || { echo "render failed: $1 $3 $4 $5" >&2; cat "$2.log" >&2; return 1; }
}

# The sample data from the "data" chunk on; the headers carry a time stamp.
sameSamples() {
    local a b
    a=$(grep -obUa -m1 data "$1" | head -1 | cut -d: -f1)
    b=$(grep -obUa -m1 data "$2" | head -1 | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && cmp -s <(tail -c +"$((a + 1))" "$1") <(tail -c +"$((b + 1))" "$2")
}

one() {
    local s=$1 r=$2 b=$3 name=$1.$2.$3
    [ -f "$cache/$name.wav" ] || render "$refTool" "$cache/$name.wav" "$s" "$r" "$b"
    render "$newTool" "$work/$name.wav" "$s" "$r" "$b"
    if sameSamples "$cache/$name.wav" "$work/$name.wav"; then
        echo same >"$work/$name.result"
    else
        echo differs >"$work/$name.result"
        echo "differs: $s at $r Hz, block $b"
    fi
    rm -f "$work/$name.wav"
}

for s in "${sounds[@]}"; do
    for r in "${rates[@]}"; do
        for b in "${blocks[@]}"; do
            while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
            one "$s" "$r" "$b" &
        done
    done
done
wait

total=$(ls "$work"/*.result | wc -l)
differ=$(grep -l differs "$work"/*.result | wc -l || true)
echo "$((total - differ)) of $total renders bit-identical"
[ "$differ" -eq 0 ]
