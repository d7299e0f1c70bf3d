#!/bin/bash
# Installs what is needed, builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test with CTest and every fuzzer for a bounded time over its corpus.
# With --release: builds the program as users get it (Release, the default compiler) with its
# tests into build/release-tests and runs the whole suite there, without fuzzers.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
MODE=asan
case "${1:-}" in
    "") ;;
    --release) MODE=release ;;
    *) echo "usage: $0 [--release]" >&2; exit 2 ;;
esac
# Seconds each fuzzer runs here; the long runs with random seeds are scripts/fuzz-release.sh.
ZT_FUZZ_SECONDS=${ZT_FUZZ_SECONDS:-3}
# An input that takes longer than this is a hang; the unoptimised build runs an input about three
# times as long as an optimised one.
FUZZ_TIMEOUT=30
phase() { echo "time: $1 $(( $(date +%s) - $2 )) s"; }
t0=$(date +%s)
bash "$ZT_ROOT/scripts/install-deps.sh"
t1=$(date +%s)
phase install "$t0"

# The benchmarks are built too (not run), so a change that breaks one is seen at once; the
# sanitizer build only compiles them.
if [ "$MODE" = release ]; then
    BUILD="$ZT_ROOT/build/release-tests"
    cmake -S "$ZT_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DZT_SANITIZE=OFF -DZT_FUZZ=OFF -DZT_TESTS=ON -DZT_BENCH=ON
else
    BUILD="$ZT_ROOT/build/asan"
    # Unoptimised: builds in about two thirds of the time of -O1 and runs the suite only about a
    # tenth slower. The long fuzzing runs (scripts/fuzz-release.sh) build optimised.
    cmake -S "$ZT_ROOT" -B "$BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O0" -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O0" \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DZT_SANITIZE=ON -DZT_FUZZ=ON -DZT_TESTS=ON -DZT_BENCH=ON -DZT_BENCH_COMPILE_ONLY=ON
fi
cmake --build "$BUILD"
t2=$(date +%s)
phase build "$t1"

# Tests wait on the events they expect with generous deadlines, so a failure is never rerun.
# Tests get a home, runtime and config folder of their own and never a display. Twice as many
# run at once as there are processors: about half of a test's time is spent waiting on its peers.
TEST_HOME=$(mktemp -d)
mkdir -m 0700 "$TEST_HOME/runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$ZT_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
HOME="$TEST_HOME" XDG_RUNTIME_DIR="$TEST_HOME/runtime" XDG_CONFIG_HOME="$TEST_HOME/.config" \
XDG_DATA_HOME="$TEST_HOME/.local/share" \
    ctest --test-dir "$BUILD" --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 300 || status=$?
t3=$(date +%s)
phase tests "$t2"

if [ "$MODE" = release ]; then
    rm -rf "$TEST_HOME"
    echo "times: install $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s"
    exit $status
fi

# Fuzzers, several at a time: new inputs go to a scratch folder (the first corpus argument),
# never into the tree.
FUZZ_LOGS=$(mktemp -d)
run_fuzzer() {
    local fuzzer=$1 corpus=$2 name scratch
    name=$(basename "$fuzzer")
    scratch=$(mktemp -d)
    # A fixed seed makes a finding repeat on the next run instead of coming and going.
    if "$fuzzer" -seed=1 -max_total_time="$ZT_FUZZ_SECONDS" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=2048 -print_final_stats=0 \
            -artifact_prefix="$FUZZ_LOGS/$name-" \
            "$scratch" "$corpus" > "$FUZZ_LOGS/$name.log" 2>&1; then
        echo "fuzz: $name ok"
    else
        tail -n 60 "$FUZZ_LOGS/$name.log"
        echo "fuzz: $name FAILED"
        touch "$FUZZ_LOGS/$name.failed"
    fi
    rm -rf "$scratch"
}
jobs_max=$(nproc)
while IFS='|' read -r fuzzer corpus; do
    [ -n "$fuzzer" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
    run_fuzzer "$fuzzer" "$corpus" &
done < "$BUILD/fuzzers.txt"
wait
# Inputs that fuzzing or a review found outside the tree ("<fuzzer>-<kind>-<hash>" beside the
# checkout) replay once each through their fuzzer, so a finding stays found.
FINDINGS="$ZT_ROOT/../shared/findings"
if [ -d "$FINDINGS" ]; then
    for finding in "$FINDINGS"/*; do
        [ -f "$finding" ] || continue
        name=$(basename "$finding")
        fuzzer=$(grep -m1 "/${name%%-*}|" "$BUILD/fuzzers.txt" | cut -d'|' -f1 || true)
        if [ -z "$fuzzer" ]; then
            echo "finding: $name names no fuzzer of this tree"
            touch "$FUZZ_LOGS/$name.failed"
        elif "$fuzzer" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb=2048 "$finding" > "$FUZZ_LOGS/$name.log" 2>&1; then
            echo "finding: $name ok"
        else
            tail -n 40 "$FUZZ_LOGS/$name.log"
            echo "finding: $name FAILED"
            touch "$FUZZ_LOGS/$name.failed"
        fi
    done
fi
if compgen -G "$FUZZ_LOGS/*.failed" > /dev/null; then status=1; fi
rm -rf "$FUZZ_LOGS"
t4=$(date +%s)
phase fuzzers "$t3"
rm -rf "$TEST_HOME"

echo "times: install $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s, fuzzers $((t4 - t3)) s"
exit $status
