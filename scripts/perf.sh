#!/usr/bin/env bash
# Instructions per sample inside Processor::process, counted by valgrind's
# callgrind (stable on a busy machine, unlike times), for fixed renders:
#
#   default      the default sound, 4 s of the built-in acid line, block 512
#   every        every effect stage engaged, the same line
#   block 1      the default sound with one-sample blocks
#   idle         the default sound once every tail has died away (and the
#                chain rests, some 30 s after the last note): the difference
#                of two renders whose tails differ by 10 s
#   idle every   the same for the every-stage sound (longer tails)
#
# then, for the default and every-stage renders, the share of each stage (the
# code inlined into its step, found through the debug information's inline
# chains) and of each maths-library function.
#
# Usage: scripts/perf.sh [-j JOBS] [-r RATE] [TOOL ...]
#   TOOL is a zorvane-render binary or a build directory holding one
#   (default: this checkout's build/). Each tool renders with the plug-in
#   bundle built beside it; TOOL=BUNDLE.vst3 names another bundle. With two
#   or more tools the figures are printed side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=4
rate=48000
while getopts "j:r:h" opt; do
    case $opt in
    j) jobs=$OPTARG ;;
    r) rate=$OPTARG ;;
    *) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- build

command -v valgrind >/dev/null || { echo "perf.sh needs valgrind (apt-get install valgrind)" >&2; exit 1; }
command -v addr2line >/dev/null || { echo "perf.sh needs addr2line (apt-get install binutils)" >&2; exit 1; }

tools=() bundles=() names=()
for arg in "$@"; do
    tool=${arg%%=*}
    bundle=
    [ "$tool" != "$arg" ] && bundle=${arg#*=}
    [ -d "$tool" ] && tool=$tool/tools/render/zorvane-render
    [ -x "$tool" ] || { echo "no render tool at $tool" >&2; exit 1; }
    tools+=("$(realpath "$tool")")
    bundles+=("$bundle")
    # Named after the checkout: .../CHECKOUT/BUILD/tools/render/zorvane-render
    names+=("$(basename "$(realpath "$(dirname "$tool")/../../..")")")
done

# shellcheck source=scripts/every-stage-settings.sh
source scripts/every-stage-settings.sh # the working folder is the checkout here

# name | seconds of music | seconds of tail | extra options
runs=(
    "default|4|0|"
    "every|4|0|every"
    "block1|4|0|--block 1"
    "idle.a|4|40|"
    "idle.b|4|50|"
    "idle_every.a|4|70|every"
    "idle_every.b|4|80|every"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One callgrind run: counts only inside process(), and dumps before the module
# is unloaded so the line and file information of the plug-in is still there.
measure() {
    local t=$1 name=$2 length=$3 tail=$4 extra=$5
    local tool=${tools[$t]} bundle=${bundles[$t]}
    local args=(--rate "$rate" --length "$length" --tail "$tail" -o "$work/$t.$name.wav")
    [ -n "$bundle" ] && args+=(--plugin "$bundle")
    if [ "$extra" = every ]; then args+=("${every[@]}"); elif [ -n "$extra" ]; then read -ra more <<<"$extra"; args+=("${more[@]}"); fi
    local detail=()
    [ "$name" = default ] || [ "$name" = every ] && detail=(--dump-instr=yes)
    valgrind --tool=callgrind "${detail[@]}" --callgrind-out-file="$work/$t.$name.cg" --dump-before=ModuleExit \
        "--toggle-collect=zorvane::Processor::process(Steinberg::Vst::ProcessData&)" \
        "$tool" "${args[@]}" >/dev/null 2>"$work/$t.$name.log"
    grep -o 'Collected : [0-9]*' "$work/$t.$name.log" | grep -o '[0-9]*$' >"$work/$t.$name.ir"
}

pids=()
for t in "${!tools[@]}"; do
    for run in "${runs[@]}"; do
        IFS='|' read -r name length tail extra <<<"$run"
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
        measure "$t" "$name" "$length" "$tail" "$extra" &
        pids+=($!)
    done
done
for p in "${pids[@]}"; do wait "$p"; done

ir() { cat "$work/$1.$2.ir"; }
perSample() { awk -v ir="$1" -v s="$2" -v r="$rate" 'BEGIN { printf "%.0f", ir / (s * r) }'; }
# $1 tool index; $2 run name; $3 seconds rendered
rendered() { perSample "$(ir "$1" "$2")" "$3"; }
# The 10 s between the two tail lengths, when nothing sounds any more.
idle() { perSample "$(($(ir "$1" "$2.b") - $(ir "$1" "$2.a")))" 10; }

header() {
    printf "%-28s" "$1"
    for n in "${names[@]}"; do printf "%14s" "$n"; done
    echo
}
row() {
    local label=$1
    shift
    printf "%-28s" "$label"
    for t in "${!tools[@]}"; do printf "%14s" "$("$1" "$t" "${@:2}")"; done
    echo
}

printf "Instructions per sample inside Processor::process at %s Hz\n\n" "$rate"
header ""
row "default" rendered default 4
row "every stage engaged" rendered every 4
row "block size 1 (default)" rendered block1 4
row "idle after the tails" idle idle
row "idle (every stage)" idle idle_every

# Per stage: every instruction of the plug-in is charged to the innermost stage
# step it was inlined into (addr2line's inline chain of its address, from the
# instruction-level dump), libm's functions by name, the rest as other.
shares() {
    local cg=$work/$1.$2.cg
    [ -f "$cg.1" ] && cg=$cg.1
    local object
    object=$(grep -m1 -o '^c\?ob=([0-9]*) .*Zorvane[^ ]*\.\(so\|vst3\)$' "$cg" | sed 's/^c\?ob=([0-9]*) //')
    awk -v obj="$object" '
        function hex(s,    i, n) {
            n = 0; s = tolower(s); sub(/^0x/, "", s)
            for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return n
        }
        # Objects are named at their first mention, as the current (ob=) or a called one (cob=).
        /^c?ob=/ {
            id = $1; sub(/^c?ob=/, "", id)
            if (NF > 1) { name = $0; sub(/^c?ob=\([0-9]+\) /, "", name); objs[id] = name }
            if ($0 ~ /^ob=/) { inPlugin = objs[id] == obj; inLibm = objs[id] ~ /libm/ }
            next
        }
        /^c?fn=/ {
            id = $1; sub(/^c?fn=/, "", id)
            if (NF > 1) { name = $0; sub(/^c?fn=\([0-9]+\) /, "", name); fns[id] = name }
            if ($0 ~ /^fn=/) fn = fns[id]
            next
        }
        /^calls=/ { skipNext = 1; next }
        /^(0x|[+-]|\*)/ {
            if ($1 ~ /^0x/) addr = hex($1); else if ($1 ~ /^\+/) addr += substr($1, 2); else if ($1 ~ /^-/) addr -= substr($1, 2)
            if (skipNext) { skipNext = 0; next }
            if (NF < 3) next
            if (inPlugin) at[addr] += $3
            else if (inLibm) { f = fn; sub(/@.*/, "", f); sub(/^__(ieee754_)?/, "", f); sub(/_(fma|finite)$/, "", f); named["maths: " f] += $3 }
            else named["other (host callbacks, libc)"] += $3
        }
        END {
            for (a in at) printf "A %x %d\n", a, at[a]
            for (k in named) printf "N %d %s\n", named[k], k
        }' "$cg" >"$work/costs"
    awk '$1 == "A" { print "0x" $2 }' "$work/costs" | addr2line -a -i -f -C -e "$object" >"$work/inlines"
    awk -v samples="$3" '
        function stageOf(fn) {
            if (fn ~ /ReverbStage::/) return "reverb"
            if (fn ~ /DelayStage::/) return "delay"
            if (fn ~ /SpatializerStage::|SchroederAllpass::/) return "spatializer"
            if (fn ~ /PhaserStage::/) return "phaser"
            if (fn ~ /FlangerStage::/) return "flanger"
            if (fn ~ /GatorStage::/) return "gator"
            if (fn ~ /CompressorStage::/) return "compressor"
            if (fn ~ /(Bitcrusher|Distortion)Stage::/) return "crusher, distortion"
            if (fn ~ /OutputStage::/) return "output stage"
            if (fn ~ /EffectsChain::/) return "chain (blend, DC blocker, glue)"
            if (fn ~ /Voice::|LadderCoefs|ladderStep|Biquad::|AmpEnvelope::|oscillatorValue|polyBlep|advancePhase|renderVoice/) return "voice"
            if (fn ~ /updateControl|applyMorph|normalizedToPlain/) return "control update"
            if (fn ~ /SynthEngine::/) return "engine (smoothing, notes)"
            if (fn ~ /Processor::/) return "processor loop"
            return ""
        }
        function flush() { if (addr != "") total[stage == "" ? "other (plug-in)" : stage] += cost[addr]; addr = "" }
        FNR == NR { if ($1 == "A") cost[$2] = $3; else { n = $2; $1 = $2 = ""; sub(/^  /, ""); total[$0] += n }; next }
        /^0x/ { flush(); addr = $1; sub(/^0x0*/, "", addr); stage = ""; fnLine = 1; next }
        { if (fnLine && stage == "") stage = stageOf($0); fnLine = !fnLine }
        END {
            flush()
            for (s in total) sum += total[s]
            for (s in total) if (total[s] >= samples / 2) printf "%10.0f %6.1f%%  %s\n", total[s] / samples, 100 * total[s] / sum, s
        }' "$work/costs" "$work/inlines" | sort -rn
}
for t in "${!tools[@]}"; do
    for r in default every; do
        printf "\n%s, %s: instructions per sample by stage\n" "${names[$t]}" "$r"
        shares "$t" "$r" $((4 * rate))
    done
done
