#!/usr/bin/env bash
# Builds the browser build and runs its tests: the recorded wins replayed by the wasm build in node
# against the native game (build/test/formshift, from scripts/test.sh), and the page in Debian's
# headless Chromium driven by puppeteer-core (no browser of its own is downloaded).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web.sh --no-serve
scripts/install-deps.sh chromium
# node's own package manager comes with the node of the machine; Debian's npm only where there is none.
command -v npm >/dev/null || scripts/install-deps.sh npm

export FORMSHIFT_NATIVE="${FORMSHIFT_NATIVE:-build/test/formshift}"
if [ ! -x "$FORMSHIFT_NATIVE" ]; then
    cmake --preset test -G Ninja >/dev/null
    cmake --build --preset test --target formshift
fi
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node --test tests/web/replays.test.mjs tests/web/page.test.mjs tests/web/faults.test.mjs
