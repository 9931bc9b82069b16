#!/usr/bin/env bash
# Kills settings writers with SIGKILL at random moments and checks what the store kept.
#   scripts/kill-test.sh [N] [BINARY]     (N runs, default 100; BINARY default build/test/formshift)
# Each run starts a writer that saves keys k0, k1, ... one `formshift settings set` at a time and notes
# every save that returned, then kills the writer and the save in progress after a random 0-400 ms.
# Afterwards the store must open without any warning and hold exactly a prefix of the writes: every
# noted save, and at most the one that was in progress. Exits 1 on the first run that breaks this.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-100}"
binary="${2:-build/test/formshift}"
[ -x "$binary" ] || { echo "kill-test: no binary $binary (build it first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=0"

failures=0
killed_during_save=0
for ((run = 0; run < runs; ++run)); do
    data="$work/data-$run"
    done_log="$work/done-$run"
    : >"$done_log"
    setsid bash -c '
        for ((i = 0; ; ++i)); do
            "$0" settings --data-dir "$1" set "k$i" "$i" >/dev/null 2>&1 || exit 1
            echo "$i" >>"$2"
        done' "$binary" "$data" "$done_log" &
    writer=$!
    sleep "$(awk -v seed="$RANDOM$run" 'BEGIN { srand(seed); printf "%.3f", rand() * 0.4 }')"
    kill -KILL -- "-$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true

    noted=$(wc -l <"$done_log")
    listing="$work/list-$run"
    "$binary" settings --data-dir "$data" list --json >"$listing" 2>"$work/err-$run" || true
    if [ -s "$work/err-$run" ] && ! [ -d "$data" ] && [ "$noted" -eq 0 ]; then
        continue # killed before the first save made the directory
    fi
    verdict=$(python3 - "$listing" "$noted" "$work/err-$run" <<'PY'
import json, sys
listing, noted, err = sys.argv[1], int(sys.argv[2]), open(sys.argv[3]).read()
if err.strip():
    print("warning or error on reopen: " + err.strip()); sys.exit()
try:
    kept = json.load(open(listing))
except Exception as e:
    print("list --json is not JSON: %s" % e); sys.exit()
count = len(kept)
expected = {"k%d" % i: i for i in range(count)}
if kept != expected:
    print("not a prefix of the writes: %r" % kept)
elif count < noted or count > noted + 1:
    print("%d saves returned but %d keys kept" % (noted, count))
else:
    print("ok" if count == noted else "ok+1")
PY
)
    case "$verdict" in
    ok) ;;
    ok+1) killed_during_save=$((killed_during_save + 1)) ;;
    *) failures=$((failures + 1)); echo "run $run: $verdict" >&2 ;;
    esac
done
echo "kill-test: $runs runs, $failures failures, $killed_during_save killed after the commit but before the save returned"
[ "$failures" -eq 0 ]
