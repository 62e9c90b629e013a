#!/usr/bin/env bash
# Cross-builds Zorvane for 64-bit Windows with MinGW-w64 into BUILD_DIR
# (default: build-win), warnings as errors as scripts/build.sh does. Extra
# arguments go to cmake. `ctest --test-dir build-win` then runs the Windows
# tests under Wine, in a private prefix inside the build tree; its agreement
# check compares renders with the Linux build in ZORVANE_LINUX_BUILD_DIR
# (default: build). JOBS: parallel jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-win}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DZORVANE_WERROR=ON -DZORVANE_EDITOR=ON "$@"
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
