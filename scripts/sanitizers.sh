#!/usr/bin/env bash
# Sanitizer CI job: the whole test suite under AddressSanitizer + UBSan in one
# build folder, and the threading tests (processor state calls racing the
# audio thread; the first instances of a fresh module created on eight threads
# at once; both through the built bundle) under ThreadSanitizer in another.
# The ThreadSanitizer build is kept to what those tests need.
#
#   scripts/sanitizers.sh [asan-build-dir] [tsan-build-dir]
#       defaults: <repo>/build-asan and <repo>/build-tsan
#
# Environment: JOBS (default: nproc), CC / CXX as for any CMake build (GCC:
# clang's static ASan runtime cannot link the module with --no-undefined).
#
# The drawing libraries the editor pulls in (Cairo, pixman, Pango, HarfBuzz,
# fontconfig, GLib) keep caches for the life of the process. While they are
# mapped that memory is reachable, but a process whose only user of them is the
# bundle (the render tool drawing a snapshot) unmaps them when it unloads the
# bundle, and LeakSanitizer then reports their caches as leaks of a module with
# no name a suppression could match. So test programs, and the programs they
# start, run with pixman and Pango's Cairo binding (which brings the rest)
# preloaded, as they are in any host that draws with Cairo itself.
# fontconfig's configuration (Pango never calls FcFini) is suppressed by name,
# and so are libXext's extension records: libXext makes them lazily and
# without a lock, and after an X11 test that drives a second client from
# another thread LeakSanitizer once reported 296 bytes of them in five blocks
# (allocated in XextCreateExtension and XextAddDisplay, nothing of ours on the
# stacks); the same test passed in the other runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
asan=$(realpath -m "${1:-$root/build-asan}")
tsan=$(realpath -m "${2:-$root/build-tsan}")
jobs=${JOBS:-$(nproc)}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$asan/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

step() { printf '\n=== %s\n' "$*"; }

step "AddressSanitizer + UndefinedBehaviorSanitizer: build ($asan)"
mkdir -p "$asan"
printf 'leak:libfontconfig.so\nleak:libXext.so\n' >"$asan/lsan.supp"
# Test binaries (and their discovery) start through this launcher.
# GCC's shared ASan runtime must come first in the preload list.
preload=$("${CXX:-c++}" -print-file-name=libasan.so 2>/dev/null || true)
[[ "$preload" == /* ]] || preload=""
for library in libpixman-1.so.0 libpangocairo-1.0.so.0; do
    path=$(/sbin/ldconfig -p 2>/dev/null | awk -v name="$library" '$1 == name && !found {print $NF; found = 1}')
    if [[ -n "$path" ]]; then preload="${preload:+$preload }$path"; fi
done
cat >"$asan/run-test.sh" <<LAUNCHER
#!/bin/sh
LD_PRELOAD="$preload\${LD_PRELOAD:+ \$LD_PRELOAD}" exec "\$@"
LAUNCHER
chmod +x "$asan/run-test.sh"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVANE_SANITIZE=address,undefined -DZORVANE_BENCHMARKS=OFF -DZORVANE_WERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$asan/run-test.sh" >/dev/null
ninja -C "$asan" -j "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer: all tests"
ctest --test-dir "$asan" --output-on-failure --no-tests=error -j "$jobs"

step "ThreadSanitizer: build the threading tests ($tsan)"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVANE_SANITIZE=thread -DZORVANE_EDITOR=OFF -DZORVANE_BENCHMARKS=OFF -DZORVANE_WERROR=ON >/dev/null
ninja -C "$tsan" -j "$jobs" reliability_state_threads_tests reliability_first_instances_tests \
    sequencer_audio_thread_tests

step "ThreadSanitizer: state calls during process"
"$tsan/tests/reliability/reliability_state_threads_tests"

step "ThreadSanitizer: pattern banks from the UI thread while the sequencer plays"
"$tsan/tests/sequencer/sequencer_audio_thread_tests" --gtest_filter='*ArriveWhole'

step "ThreadSanitizer: first instances created on eight threads at once"
"$tsan/tests/reliability/reliability_first_instances_tests"

step "sanitizers: all passed"
