#!/usr/bin/env bash
# Cross-builds Zorvane for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu
# into BUILD_DIR (default: build-arm64), warnings as errors as scripts/build.sh
# does, without the editor (it stays an x86-64 feature). Extra arguments go to
# cmake. `ctest --test-dir build-arm64` then runs the tests of the DSP,
# processor and plug-in layers under qemu-aarch64, and compares the renders of
# the factory presets and the every-stage sound with those of the x86-64 build
# in ZORVANE_LINUX_BUILD_DIR (default: build). JOBS: parallel jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-arm64}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-aarch64-linux.cmake" -DZORVANE_WERROR=ON -DZORVANE_EDITOR=OFF "$@"
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
