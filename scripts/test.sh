#!/usr/bin/env bash
# Sets up everything, builds the sanitizer build and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test -G Ninja >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# A short run of each fuzz target of the data readers (its own clang 16 build; scripts/fuzz.sh for long runs).
scripts/fuzz.sh --seconds 10
