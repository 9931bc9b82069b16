#!/usr/bin/env bash
# Builds the libFuzzer targets of the data readers (preset `fuzz`, clang 16) and runs each of them.
#   scripts/fuzz.sh [--seconds S] [--jobs J] [--timeout T] [TARGET...]
# Default: 60 seconds per target, one process each, 10 seconds before one input counts as a hang. Seed
# corpora come from the shipped files (scenes, templates, the build list, tests' scenarios, ad settings,
# phrase tables, models, the tests' recordings, baked navigation meshes); what a run finds is kept under
# build/fuzz/corpus/TARGET and crashes under build/fuzz/crashes/TARGET. Exits 1 on any crash, timeout, leak or running out of memory. Prints one
# line per target (executions, corpus size, result) and the total. Each target runs in
# build/fuzz/work/TARGET, where its jobs' logs stay, so that runs side by side keep their own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
jobs=1
timeout=10
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -eq 0 ] && targets=(scene template build_list scenario ad_settings phrase_table model recording baked_navmesh)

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
    model) find fuzz/seeds/model -type f; find assets/models -name '*.gltf' -size -8k ;;
    recording) find tests/scenarios/replays -name '*.json' -size -64k ;;
    baked_navmesh) find scenes -name '*.navmesh' ;;
    esac
}

# Models add glTF's own names to the JSON ones.
dictionary_of() {
    if [ "$1" = model ]; then
        cat "$root/fuzz/json.dict" "$root/fuzz/gltf.dict" >"$root/build/fuzz/model.dict"
        echo "$root/build/fuzz/model.dict"
    else
        echo "$root/fuzz/json.dict"
    fi
}

# A model costs its size twice over (the game's bounded reader, then the glTF parser): smaller inputs
# reach more of both in the same time.
max_length_of() {
    if [ "$1" = model ]; then echo 8192; else echo 65536; fi
}

root=$(pwd)
status=0
total=0
for target in "${targets[@]}"; do
    binary="$root/build/fuzz/fuzz/${target}_fuzzer"
    corpus="$root/build/fuzz/corpus/$target"
    crashes="$root/build/fuzz/crashes/$target"
    work="$root/build/fuzz/work/$target"
    mkdir -p "$corpus" "$crashes" "$work"
    while read -r seed; do
        [ -f "$seed" ] && cp "$seed" "$corpus/seed-$(basename "$seed")"
    done < <(seeds_of "$target" 2>/dev/null || true)
    [ -n "$(ls -A "$corpus")" ] || echo '{"phrases": {"Start": "Start"}, "objects": [], "scenes": []}' >"$corpus/seed-small.json"
    log="$root/build/fuzz/$target.log"
    rm -f "$log" "$work"/fuzz-*.log
    # -rss_limit_mb: a reader that keeps what a huge input asks for fails here, as a leak would.
    parallel=()
    # Several jobs share the corpus; each writes its own fuzz-N.log in the target's directory.
    [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
    set +e
    (cd "$work" && ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
        "$binary" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -max_len="$(max_length_of "$target")" \
        -dict="$(dictionary_of "$target")" -artifact_prefix="$crashes/" -print_final_stats=1 \
        "${parallel[@]}" "$corpus" >"$log" 2>&1)
    code=$?
    set -e
    # With several jobs libFuzzer copies each job's log into its own output as the job ends, so the
    # figures below are counted once from there.
    executions=$(grep -h 'stat::number_of_executed_units' "$log" | awk '{s += $2} END {print s + 0}')
    total=$((total + executions))
    # Crashes, leaks, timeouts and running out of memory fail; a slow unit (over 10 s, under the
    # timeout) is kept for a look and counted, but is no failure.
    found=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)
    slow=$(find "$crashes" -type f -name 'slow-unit-*' | wc -l)
    if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
        result="FAILED (exit $code, $found artifact(s) in $crashes, see $log)"
        status=1
    else
        result="ok"
    fi
    [ "$slow" -eq 0 ] || result="$result, $slow slow unit(s) kept in $crashes"
    printf '%-12s %12s executions  corpus %5s  %s\n' "$target" "$executions" "$(ls "$corpus" | wc -l)" "$result"
done
printf '%-12s %12s executions\n' total "$total"
exit $status
