#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan + UBSan) and runs each one for a
# bounded time on its seed corpus. Fails when a target crashes, hangs, leaks or
# violates one of its properties; the offending input is kept under
# <build>/fuzz/artifacts/<target>/.
#
#   scripts/fuzz.sh [build-dir]        default build-dir: <repo>/build-fuzz
#
# Environment:
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_JOBS      targets run at the same time (default: JOBS, else nproc)
#   JOBS           build jobs (default: nproc)
#   FUZZ_TARGETS   space-separated subset of targets (default: all that were built)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-fuzz}")
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-${JOBS:-$(nproc)}}

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZORVANE_FUZZ=ON -DZORVANE_SANITIZE=address,undefined -DZORVANE_WERROR=ON >/dev/null
ninja -C "$build" -j "${JOBS:-$(nproc)}" zorvane_fuzzers

fuzz_dir="$build/fuzz"
if [[ -n "${FUZZ_TARGETS:-}" ]]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for exe in "$fuzz_dir"/*_fuzz; do [[ -x "$exe" ]] && targets+=("$(basename "$exe")"); done
fi
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "fuzz.sh: no fuzz targets were built" >&2
    exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_target() {
    local t=$1 exe="$fuzz_dir/$1"
    local corpus="$fuzz_dir/corpus/$t" artifacts="$fuzz_dir/artifacts/$t" log="$fuzz_dir/logs/$t.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    {
        # Without any corpus first: the target must cope with starting from nothing.
        "$exe" -runs=2000 -timeout=10 -artifact_prefix="$artifacts/" &&
        # New inputs go into the working corpus; the generated seeds stay as they are.
        "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" "$fuzz_dir/seeds/$t"
    } >"$log" 2>&1
}

declare -A pid_of
status=0
running=0
for t in "${targets[@]}"; do
    if [[ ! -x "$fuzz_dir/$t" ]]; then
        echo "fuzz.sh: no target $t" >&2
        status=1
        continue
    fi
    run_target "$t" &
    pid_of[$t]=$!
    running=$((running + 1))
    if ((running >= jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
done

printf '%-24s %-8s %14s %s\n' target result executions "log"
for t in "${!pid_of[@]}"; do
    if wait "${pid_of[$t]}"; then result=ok; else result=FAILED; status=1; fi
    log="$fuzz_dir/logs/$t.log"
    runs=$(grep -oE 'Done [0-9]+ runs' "$log" | tail -n 1 | grep -oE '[0-9]+' || echo "-")
    printf '%-24s %-8s %14s %s\n' "$t" "$result" "$runs" "$log"
    if [[ $result == FAILED ]]; then
        grep -E 'property violated|ERROR:|runtime error|SUMMARY' "$log" | head -n 5 | sed 's/^/    /'
        ls "$fuzz_dir/artifacts/$t" 2>/dev/null | sed 's/^/    artifact: /'
    fi
done
exit $status
