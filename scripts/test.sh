#!/bin/bash
# Installs what is needed, then runs both suites and fails when either fails:
#   1. the sanitizer suite: builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
#      build/asan, runs every test with CTest and every fuzzer for a bounded time over its corpus;
#   2. the Release suite: builds the program as users get it (Release, as scripts/run.sh builds it)
#      with its tests into build/release-tests and runs the whole suite there, without fuzzers.
# --asan or --release runs one of them only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
MODES="asan release"
case "${1:-}" in
    "") ;;
    --asan) MODES=asan ;;
    --release) MODES=release ;;
    *) echo "usage: $0 [--asan|--release]" >&2; exit 2 ;;
esac
# Seconds each fuzzer runs here; the long runs with random seeds are scripts/fuzz-release.sh.
ZT_FUZZ_SECONDS=${ZT_FUZZ_SECONDS:-3}
# An input that takes longer than this is a hang; the unoptimised build runs an input about three
# times as long as an optimised one.
FUZZ_TIMEOUT=30
phase() { echo "time: $1 $(( $(date +%s) - $2 )) s"; }

# Configures and builds one tree. The sanitizer tree builds the benchmarks too (as test code,
# not run), so a change that breaks one is seen at once; the Release tree leaves them to
# scripts/bench.sh, whose optimised build they are measured in.
build_tree() {
    local mode=$1 build=$2
    if [ "$mode" = release ]; then
        cmake -S "$ZT_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${ZT_COMPILERS[@]}" \
            -DZT_SANITIZE=OFF -DZT_FUZZ=OFF -DZT_TESTS=ON -DZT_BENCH=OFF
    else
        # Unoptimised: builds in about two thirds of the time of -O1 and runs the suite only about a
        # tenth slower. The long fuzzing runs (scripts/fuzz-release.sh) build optimised.
        cmake -S "$ZT_ROOT" -B "$build" -G Ninja \
            -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O0" -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O0" \
            "${ZT_COMPILERS[@]}" \
            -DZT_SANITIZE=ON -DZT_FUZZ=ON -DZT_TESTS=ON -DZT_BENCH=ON -DZT_BENCH_COMPILE_ONLY=OFF
    fi
    cmake --build "$build"
}

# Tests wait on the events they expect with generous deadlines, so a failure is never rerun.
# Tests get a home, runtime and config folder of their own and never a display. Three times as
# many run at once as there are processors: the slowest tests spend most of their time waiting on
# their peers and timers (one of 78 s takes 10 s of processor time), so fewer leave the
# processors idle.
run_tests() {
    local build=$1 home rc=0
    home=$(mktemp -d)
    mkdir -m 0700 "$home/runtime"
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
    LSAN_OPTIONS="suppressions=$ZT_ROOT/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) * 3 ))" --timeout 300 2>&1 \
        | tee "$build/ctest-output.log" || rc=$?
    rm -rf "$home"
    return $rc
}

# Fuzzers, several at a time: new inputs go to a scratch folder (the first corpus argument),
# never into the tree.
run_fuzzer() {
    local fuzzer=$1 corpus=$2 logs=$3 name scratch
    name=$(basename "$fuzzer")
    scratch=$(mktemp -d)
    # A fixed seed makes a finding repeat on the next run instead of coming and going.
    if "$fuzzer" -seed=1 -max_total_time="$ZT_FUZZ_SECONDS" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=2048 -print_final_stats=0 \
            -artifact_prefix="$logs/$name-" \
            "$scratch" "$corpus" > "$logs/$name.log" 2>&1; then
        echo "fuzz: $name ok"
    else
        tail -n 60 "$logs/$name.log"
        echo "fuzz: $name FAILED"
        touch "$logs/$name.failed"
    fi
    rm -rf "$scratch"
}
run_fuzzers() {
    local build=$1 logs jobs_max fuzzer corpus name finding rc=0
    logs=$(mktemp -d)
    jobs_max=$(nproc)
    while IFS='|' read -r fuzzer corpus; do
        [ -n "$fuzzer" ] || continue
        while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
        run_fuzzer "$fuzzer" "$corpus" "$logs" &
    done < "$build/fuzzers.txt"
    wait
    # Inputs that fuzzing or a review found outside the tree ("<fuzzer>-<kind>-<hash>" beside the
    # checkout) replay once each through their fuzzer, so a finding stays found.
    local findings="$ZT_ROOT/../shared/findings"
    if [ -d "$findings" ]; then
        for finding in "$findings"/*; do
            [ -f "$finding" ] || continue
            name=$(basename "$finding")
            fuzzer=$(grep -m1 "/${name%%-*}|" "$build/fuzzers.txt" | cut -d'|' -f1 || true)
            if [ -z "$fuzzer" ]; then
                echo "finding: $name names no fuzzer of this tree"
                touch "$logs/$name.failed"
            elif "$fuzzer" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=2048 "$finding" > "$logs/$name.log" 2>&1; then
                echo "finding: $name ok"
            else
                tail -n 40 "$logs/$name.log"
                echo "finding: $name FAILED"
                touch "$logs/$name.failed"
            fi
        done
    fi
    if compgen -G "$logs/*.failed" > /dev/null; then rc=1; fi
    rm -rf "$logs"
    return $rc
}

t0=$(date +%s)
bash "$ZT_ROOT/scripts/install-deps.sh"
phase install "$t0"
failed=""
summary="install $(( $(date +%s) - t0 )) s"
for mode in $MODES; do
    if [ "$mode" = release ]; then build="$ZT_ROOT/build/release-tests"; else build="$ZT_ROOT/build/asan"; fi
    t=$(date +%s)
    build_tree "$mode" "$build"
    phase "$mode build" "$t"; summary="$summary, $mode build $(( $(date +%s) - t )) s"
    t=$(date +%s)
    run_tests "$build" || failed="$failed $mode-tests"
    phase "$mode tests" "$t"; summary="$summary, $mode tests $(( $(date +%s) - t )) s"
    if [ "$mode" = asan ]; then
        t=$(date +%s)
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
        LSAN_OPTIONS="suppressions=$ZT_ROOT/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            run_fuzzers "$build" || failed="$failed fuzzers"
        phase fuzzers "$t"; summary="$summary, fuzzers $(( $(date +%s) - t )) s"
    fi
done
echo "times: $summary, total $(( $(date +%s) - t0 )) s"
if [ -n "$failed" ]; then
    # Only the end of a long log may be kept: repeat what failed, and why, last.
    for mode in $MODES; do
        if [ "$mode" = release ]; then build="$ZT_ROOT/build/release-tests"; else build="$ZT_ROOT/build/asan"; fi
        [ -f "$build/ctest-output.log" ] || continue
        grep -E '^\[  FAILED  \] [^0-9]|: Failure$|Sanitizer|runtime error|\*\*\*Timeout|\*\*\*Failed|\*\*\*Exception|\(Failed\)|\(Subprocess aborted\)|Exception:' \
            "$build/ctest-output.log" | sed "s|^|$mode: |" | cut -c1-240 | tail -n 12 || true
    done
    echo "FAILED:$failed"
    exit 1
fi
