#!/usr/bin/env bash
# Replays one recording natively and with the wasm build in node, a hash of the world after every frame
# (or every N), and names the first frame whose hash differs: where the two builds' simulations part.
#   scripts/compare-hashes.sh RECORDING [N]
#   FORMSHIFT_NATIVE (default build/release/formshift) and FORMSHIFT_WEB (default build/web) name the builds.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || [[ $# -eq 2 && ! "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/compare-hashes.sh RECORDING [N]   (N: frames between hashes, 1 or more)" >&2
    exit 2
fi
recording="$1"
every="${2:-1}"
[ -f "$recording" ] || { echo "compare-hashes: $recording: no such file" >&2; exit 2; }
native="${FORMSHIFT_NATIVE:-build/release/formshift}"
wasm="${FORMSHIFT_WEB:-build/web}/formshift.js"
[ -x "$native" ] || { echo "compare-hashes: $native is not built (cmake --build --preset release)" >&2; exit 2; }
[ -f "$wasm" ] || { echo "compare-hashes: $wasm is not built (scripts/web.sh --no-serve)" >&2; exit 2; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
ASAN_OPTIONS=detect_leaks=0 "$native" --replay "$recording" --hash-every "$every" | grep '^\[hash\]' >"$out/native"
node --no-experimental-fetch "$wasm" --replay "$recording" --hash-every "$every" | grep '^\[hash\]' >"$out/wasm"

# Line by line: how many are the same, and the first that is not (a line only one build printed counts too).
paste -d '\t' "$out/native" "$out/wasm" | awk -F'\t' '
    $1 == $2 { same++; next }
    !first { first = "natively \"" $1 "\", in wasm \"" $2 "\"" }
    END {
        if (!first) { print "compare-hashes: all " NR " hash lines the same"; exit 0 }
        print "compare-hashes: " same + 0 " of " NR " hash lines the same; the first to differ: " first
        exit 1
    }'
