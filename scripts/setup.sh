#!/usr/bin/env bash
# Installs everything Zorvane builds and tests with on Debian 12. Needs root (or
# sudo) and the package registry only when something is missing: once every
# package is installed it changes nothing, so the test run can start here again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    juce-modules-source-data
    libcairo2-dev libpango1.0-dev libx11-dev libpng-dev fonts-dejavu-core
    libsndfile1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev libfuzzer-14-dev
    locales xvfb x11-utils libxtst-dev
    g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine64 fonts-wine
    ardour
    nsis lintian dpkg-dev file
    wine32:i386
    libsimde-dev
    # The ARM64 cross build (scripts/build-arm64.sh) and its tests under qemu:
    # the target's libraries come as :arm64 packages through multiarch.
    g++-aarch64-linux-gnu qemu-user
    libsndfile1-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The :arm64 packages need the architecture known to dpkg, and then package
# lists that include it.
update_needed=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "setup.sh: adding the arm64 architecture"
    as_root dpkg --add-architecture arm64
    update_needed=1
fi

# NAME or NAME:ARCH installed: for a plain NAME, the machine's own architecture
# or an architecture-independent package (a library installed for arm64 alone
# does not count for the native build).
installed() {
    local name=${1%%:*} arch=${1#*:}
    [ "$arch" != "$1" ] || arch=$(dpkg --print-architecture)
    dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$name" 2>/dev/null | grep -Eq "^($arch|all) installed$"
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ] || [ "$update_needed" = 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # wine32 runs the Windows installer, which NSIS makes as a 32-bit program.
    case " ${missing[*]} " in *:i386\ *) dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386 ;; esac
    as_root apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup.sh: installing ${missing[*]}"
    as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

# One locale with a decimal comma, so the tests can prove value texts ignore it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi
