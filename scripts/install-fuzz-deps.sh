#!/usr/bin/env bash
# Installs what the fuzz build needs on top of the game's packages: clang 16 and its libFuzzer runtime.
# Debian's default clang (14) rejects some of the game's code, so the fuzz build names clang-16.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/install-deps.sh clang-16 libclang-rt-16-dev
