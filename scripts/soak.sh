#!/usr/bin/env bash
# Plays every level headless with random input for a given game time and checks that nothing breaks.
#   scripts/soak.sh [--seconds S] [--levels "0 1 2 3"] [--seed N] [--binary B]
# Per level: a scenario of random steps (scripts/soak-steps.py: axes, buttons, presses and clicks on the
# level's widgets, the form slider; at most 100,000, spread out on long runs) for S game seconds
# (default 600), run with `--headless --scene Level --level N` (levels count from 0, the tutorial, as
# the store does). Checks: exit code 0, the run still in the level scene
# at its end, no error line other than the scenario's own notes, and flat memory (resident size sampled
# every second; the last quarter's peak may be at most 10% above the first quarter's; under ASan with its
# quarantine off, which would otherwise fill and read as growth). Prints one line per level; exits 1
# when a level fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
levels="0 1 2 3"
seed=1
binary=build/release/formshift
[ -x "$binary" ] || binary=build/test/formshift
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    -h | --help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -x "$binary" ] || { echo "soak: no binary $binary (build it first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) that fills as the run
# goes on and reads as growth; without it the resident size is the game's own.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
memory_note=""
if ldd "$binary" 2>/dev/null | grep -q libasan; then
    memory_note=" (AddressSanitizer build: memory measured with its quarantine off)"
fi

status=0
for level in $levels; do
    steps="$work/steps-$level.json"
    last="$work/last-$level.json"
    scripts/soak-steps.py "$seconds" "$((seed * 10 + level))" "$last" >"$steps"
    data="$work/data-$level"
    log="$work/run-$level.log"
    "$binary" --headless --scene Level --level "$level" --seconds "$seconds" --scenario "$steps" \
        --data-dir "$data" >"$log" 2>&1 &
    pid=$!
    samples="$work/rss-$level"
    : >"$samples"
    while kill -0 "$pid" 2>/dev/null; do
        awk '/^VmRSS/ {print $2}' "/proc/$pid/status" >>"$samples" 2>/dev/null || true
        sleep 1
    done
    set +e
    wait "$pid"
    code=$?
    set -e
    # The scenario's own notes (a widget hidden at that moment, a step with no target) are expected.
    errors=$(grep -E '^(error|fatal)' "$log" | grep -v 'scenario: ' | sort | uniq -c | sort -rn | head -5 || true)
    verdict=$(python3 - "$samples" <<'PY'
import sys
rss = [int(x) for x in open(sys.argv[1]).read().split()]
if len(rss) < 8:
    print("too short to judge memory (%d samples)" % len(rss)); sys.exit()
q = len(rss) // 4
first, last = max(rss[:q]), max(rss[-q:])
growth = (last - first) / first
print("%s rss first quarter %d kB, last quarter %d kB (%+.1f%%), %d samples" %
      ("ok" if growth <= 0.10 else "GROWS", first, last, 100 * growth, len(rss)))
PY
)
    scene=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["scene"]["index"])' "$last" \
        2>/dev/null || echo "none")
    result="ok"
    if [ "$code" -ne 0 ] || [ -n "$errors" ] || [[ "$verdict" == GROWS* ]] || [ "$scene" != 1 ]; then
        result="FAILED"
        status=1
    fi
    [ "$scene" != 1 ] && echo "level $level: the run left the level scene (scene at the end: $scene)"
    echo "level $level: ${seconds}s game time, exit $code, $verdict$memory_note; $result"
    [ -n "$errors" ] && echo "$errors" | sed 's/^/    /'
    if [ "$code" -ne 0 ]; then tail -5 "$log" | sed 's/^/    /'; fi
done
exit $status
