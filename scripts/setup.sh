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
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installed for the architecture asked for (the native one unless the name says
# ":arch"), or as an architecture-independent package. With foreign
# architectures enabled, dpkg-query lists a name once per architecture.
installed() {
    local name=$1 arch
    case $name in
    *:*) arch=${name#*:} name=${name%%:*} ;;
    *) arch=$(dpkg --print-architecture) ;;
    esac
    dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null | grep -qE "^installed ($arch|all)\$"
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # wine32 runs the Windows installer, which NSIS makes as a 32-bit program.
    case " ${missing[*]} " in *:i386\ *) dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386 ;; esac
    as_root apt-get update
    as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

# One locale with a decimal comma, so the tests can prove value texts ignore it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi
