#!/usr/bin/env bash
# Sets up everything, builds the sanitizer build and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test -G Ninja >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
