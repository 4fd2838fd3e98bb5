#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
packages=(
    build-essential cmake pkg-config ninja-build ccache
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libopus-dev libopusfile-dev libmpg123-dev
    libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libasound2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lame opus-tools
    xvfb xauth
    fonts-jetbrains-mono
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    # A failed update is reported; the install then tries the package lists already here.
    if ! $SUDO apt-get update -qq; then
        echo "install-deps.sh: apt-get update failed; installing from the package lists already on this machine" >&2
    fi
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
