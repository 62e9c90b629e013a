#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, build, every test,
# then the sanitizer and fuzzing jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

bash scripts/setup.sh
bash scripts/check-format.sh
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 900

if [ -f scripts/sanitizers.sh ]; then bash scripts/sanitizers.sh; fi
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi

echo "All test stages passed in $(( $(date +%s) - start )) s."
