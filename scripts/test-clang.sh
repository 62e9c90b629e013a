#!/usr/bin/env bash
# The clang stage of CI: the whole tree (product, tests, benchmarks, editor)
# built with clang-14, the project's warning flags and warnings as errors, and
# every test run. Its own build folder: the fuzzers' clang build (fuzz.sh)
# instruments every target with AddressSanitizer, whose static clang runtime
# cannot link the module, so neither build can stand in for the other.
#
#   scripts/test-clang.sh [build-dir]       default build-dir: <repo>/build-clang
#
# Environment: JOBS (default: nproc); extra cmake arguments in CMAKE_ARGS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-clang}")
jobs=${JOBS:-$(nproc)}
start=$(date +%s)

read -r -a extra <<<"${CMAKE_ARGS:-}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZORVANE_WERROR=ON "${extra[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout 900
echo "clang stage: build $((built - start)) s, tests $(($(date +%s) - built)) s."
