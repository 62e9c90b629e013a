#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: packages, build, and the built-in
# acid line rendered through the plug-in to demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh -DZORVANE_TESTS=OFF -DZORVANE_BENCHMARKS=OFF
"${BUILD_DIR:-build}/tools/render/zorvane-render" --preset "${PRESET:-1}" --length "${LENGTH:-16}" -o demo.wav
