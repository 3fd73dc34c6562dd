#!/usr/bin/env bash
# Installs every package the build, the tests and the program need (Debian 12).
# Used by the README and by CI alike. Run as root, or as a user who may use sudo.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build ccache mold pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core \
  libsuitesparse-dev libeigen3-dev ngspice poppler-utils \
  clang libclang-rt-14-dev \
  python3 xvfb xdotool openbox imagemagick x11-utils
