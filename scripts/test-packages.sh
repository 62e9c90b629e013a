#!/usr/bin/env bash
# Builds the packages users install, with the README's commands, after the
# builds and their tests (the CTest tests Package.DebianPackage and
# Package.WindowsInstaller have checked them in scratch folders):
#   BUILD_DIR   (default build):     zorvane_<version>_amd64.deb and the .tar.gz
#   WINDOWS_DIR (default build-win): Zorvane-<version>-windows-x64-setup.exe and the .zip
# and prints what lintian says of the Debian package (nothing, or the run fails).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WINDOWS_DIR=${WINDOWS_DIR:-build-win}
start=$(date +%s)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "test-packages.sh: $* failed" >&2
        exit 1
    }
}
run cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR"
run cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR"
run cpack --config "$WINDOWS_DIR/CPackConfig.cmake" -B "$WINDOWS_DIR"
deb=$(ls "$BUILD_DIR"/zorvane_*.deb)
run lintian --fail-on error,warning --tag-display-limit 0 "$deb"
# Run as root, lintian says so; that is about the run, not the package.
said=$(grep -v '^running with root privileges' "$log" || true)
echo "lintian $(basename "$deb"): ${said:-nothing to report}"
for package in "$deb" "$BUILD_DIR"/Zorvane-*-linux-x86_64.tar.gz "$WINDOWS_DIR"/Zorvane-*-windows-x64-setup.exe \
    "$WINDOWS_DIR"/Zorvane-*-windows-x64.zip; do
    echo "  $package ($(stat -c %s "$package") bytes)"
done
echo "Packages built in $(($(date +%s) - start)) s."
