#!/usr/bin/env bash
# Fails when a tracked C++ file differs from clang-format's layout (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files '*.h' '*.cpp' | xargs "$format" --dry-run --Werror
echo "clang-format: every file is formatted."
