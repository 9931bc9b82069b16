#!/usr/bin/env bash
# Builds the libFuzzer targets of the data readers (preset `fuzz`, clang 16) and runs each of them.
#   scripts/fuzz.sh [--seconds S] [--jobs J] [TARGET...]
# Default: 60 seconds per target, one process each. Seed corpora come from the shipped files (scenes,
# templates, the build list, tests' scenarios, ad settings, phrase tables); what a run finds is kept under
# build/fuzz/corpus/TARGET and crashes under build/fuzz/crashes/TARGET. Exits 1 on any crash, timeout
# or leak. Prints one line per target: executions, corpus size and the result.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
jobs=1
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -eq 0 ] && targets=(scene template build_list scenario ad_settings phrase_table)

scripts/install-fuzz-deps.sh
cmake --preset fuzz -G Ninja >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}" >/dev/null

seeds_of() {
    case "$1" in
    scene) find scenes -name '*.json' ! -name build.json; find tests -path '*scenes*' -name '*.json' ;;
    template) find templates -name '*.json' ;;
    build_list) echo scenes/build.json ;;
    scenario) find tests/scenarios -name '*.json' ! -name 'ads_*' ;;
    ad_settings) find tests/scenarios -name 'ads_*.json' ;;
    phrase_table) find assets/phrases -name '*.json' ! -name languages.json 2>/dev/null ;;
    esac
}

status=0
for target in "${targets[@]}"; do
    binary="build/fuzz/fuzz/${target}_fuzzer"
    corpus="build/fuzz/corpus/$target"
    crashes="build/fuzz/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    while read -r seed; do
        [ -f "$seed" ] && cp "$seed" "$corpus/seed-$(basename "$seed")"
    done < <(seeds_of "$target" 2>/dev/null || true)
    [ -n "$(ls -A "$corpus")" ] || echo '{"phrases": {"Start": "Start"}, "objects": [], "scenes": []}' >"$corpus/seed-small.json"
    log="build/fuzz/$target.log"
    rm -f "$log" fuzz-"$target"-*.log
    # -rss_limit_mb: a reader that keeps what a huge input asks for fails here, as a leak would.
    parallel=()
    # Several jobs share the corpus; each writes its own fuzz-N.log, gathered below.
    [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
    set +e
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -dict=fuzz/json.dict -artifact_prefix="$crashes/" -print_final_stats=1 \
        "${parallel[@]}" "$corpus" >"$log" 2>&1
    code=$?
    set -e
    if [ "$jobs" -gt 1 ]; then cat fuzz-*.log >>"$log" 2>/dev/null || true; rm -f fuzz-*.log; fi
    executions=$(grep -h 'stat::number_of_executed_units' "$log" | awk '{s += $2} END {print s + 0}')
    found=$(ls "$crashes" | wc -l)
    if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
        result="FAILED (exit $code, $found artifact(s) in $crashes, see $log)"
        status=1
    else
        result="ok"
    fi
    printf '%-12s %12s executions  corpus %5s  %s\n' "$target" "$executions" "$(ls "$corpus" | wc -l)" "$result"
done
exit $status
