#!/usr/bin/env bash
# Installs everything Zorvane builds and tests with on Debian 12 (run as root or with sudo).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git clang-format \
    juce-modules-source-data \
    libcairo2-dev libpango1.0-dev libx11-dev fonts-dejavu-core \
    libsndfile1-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang-14 libclang-rt-14-dev libfuzzer-14-dev \
    locales xvfb x11-utils libxtst-dev

# One locale with a decimal comma, so the tests can prove value texts ignore it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
fi
