#!/usr/bin/env bash
# Records the reference renders again (tests/render/references/*.flac: 2 s of
# the built-in acid line at 48000 Hz with the default sound, each factory
# preset and the every-stage sound, 24-bit FLAC) from this checkout's build,
# for the reference render test to compare with. Run it only after a change of
# the sound that is meant, and say in the commit why the sound changed.
#
# Usage: scripts/update-references.sh [BUILD_DIR]   (default: build; built first)
# Environment: JOBS for the build, as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
BUILD_DIR=$build bash scripts/build.sh >/dev/null
cmake --build "$build" --target record_references zorvane-render >/dev/null
"$build/tests/render/record_references" --tool "$build/tools/render/zorvane-render" \
    --out tests/render/references --work "$build/tests/render/record-references"
git status --short tests/render/references
