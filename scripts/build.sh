#!/usr/bin/env bash
# Configures and builds Zorvane in BUILD_DIR (default: build) the way developers
# do: warnings are errors. Extra arguments go to cmake (-DZORVANE_WERROR=OFF to
# build with a compiler that warns where ours does not). JOBS: parallel jobs
# (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DZORVANE_WERROR=ON "$@"
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
