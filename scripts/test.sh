#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, format check, build,
# every test, the Windows cross build and its tests under Wine (with the renders
# compared against the Linux build's), the ARM64 cross build and its tests under
# qemu (the same comparison), the clang build and its tests, a Release
# build with warnings as errors, then the sanitizer and fuzzing jobs. It can run
# again as it is: setup.sh installs only what is missing.
#
# Environment:
#   ZORVANE_QUICK=1   stop after the tests of the normal and the Windows build (no
#                     ARM64 or clang build, Release build, sanitizers or
#                     fuzzing): a quick local run. CI never sets it.
#   JOBS              parallel build and test jobs (default: nproc)
#   BUILD_DIR         the normal build (default: build); the Windows build goes to
#                     WINDOWS_DIR (default: build-win), the ARM64 build to
#                     ARM64_DIR (default: build-arm64), the clang build to
#                     CLANG_DIR (default: build-clang), the Release builds to
#                     RELEASE_DIR (default: build-release) and WINDOWS_RELEASE_DIR
#                     (default: build-win-release)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
export JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build}
RELEASE_DIR=${RELEASE_DIR:-build-release}
WINDOWS_DIR=${WINDOWS_DIR:-build-win}
WINDOWS_RELEASE_DIR=${WINDOWS_RELEASE_DIR:-build-win-release}

bash scripts/setup.sh
bash scripts/check-format.sh
BUILD_DIR=$BUILD_DIR bash scripts/build.sh
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS" --timeout 900

windows_start=$(date +%s)
BUILD_DIR=$WINDOWS_DIR bash scripts/build-windows.sh -DZORVANE_LINUX_BUILD_DIR="$(realpath -m "$BUILD_DIR")"
ctest --test-dir "$WINDOWS_DIR" --output-on-failure --no-tests=error -j "$JOBS" --timeout 900
echo "Windows stage (cross build, tests under Wine, agreement with the Linux renders): $(($(date +%s) - windows_start)) s."

# The packages users install (their tests ran in the two ctest runs above).
BUILD_DIR=$BUILD_DIR WINDOWS_DIR=$WINDOWS_DIR bash scripts/test-packages.sh

if [ "${ZORVANE_QUICK:-0}" = 1 ]; then
    echo "Quick run (ZORVANE_QUICK=1): builds and tests passed in $(($(date +%s) - start)) s; ARM64 and clang builds, Release build, sanitizers and fuzzing skipped."
    exit 0
fi

# ARM64: the cross build, the tests of its DSP, processor and plug-in layers
# under qemu-aarch64, and its renders compared with the x86-64 build's (its own
# build folder, ARM64_DIR, default build-arm64).
arm64_dir=${ARM64_DIR:-build-arm64}
arm64_start=$(date +%s)
BUILD_DIR=$arm64_dir bash scripts/build-arm64.sh -DZORVANE_LINUX_BUILD_DIR="$(realpath -m "$BUILD_DIR")"
ctest --test-dir "$arm64_dir" --output-on-failure --no-tests=error -j "$JOBS" --timeout 900
echo "ARM64 stage (cross build, tests under qemu, agreement with the x86-64 renders): $(($(date +%s) - arm64_start)) s."

# clang-14: the whole tree warning-free and every test passing (its own build
# folder, CLANG_DIR, default build-clang).
clang_start=$(date +%s)
bash scripts/test-clang.sh "${CLANG_DIR:-build-clang}"
echo "clang stage (build and tests with clang-14): $(($(date +%s) - clang_start)) s."

# -O3 warns where -O2 does not: the whole product, its tests and benchmarks must
# build clean in Release too. Nothing needs running here, the normal builds did.
BUILD_DIR=$RELEASE_DIR BUILD_TYPE=Release bash scripts/build.sh
# The same for the Windows product (MinGW's GCC warns about its own files).
BUILD_DIR=$WINDOWS_RELEASE_DIR BUILD_TYPE=Release bash scripts/build-windows.sh -DZORVANE_TESTS=OFF
bash scripts/sanitizers.sh
bash scripts/fuzz.sh

echo "All test stages passed in $(($(date +%s) - start)) s."
