#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those that are missing.
#   scripts/install-deps.sh [EXTRA-PACKAGE...]   (extra packages are installed the same way)
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libsqlite3-dev nlohmann-json3-dev libglm-dev
    libbullet-dev librecast-dev libtinygltf-dev
    libsdl2-dev libsdl2-mixer-dev libstb-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
