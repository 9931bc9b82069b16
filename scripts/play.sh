#!/usr/bin/env bash
# Sets up everything, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release
exec build/release/formshift "$@"
