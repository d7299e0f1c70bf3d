#!/bin/bash
# Before a release: runs every fuzzer for a given time with a random seed over its corpus.
# usage: bash scripts/fuzz-release.sh [seconds per fuzzer, default 600] [fuzzer name regex]
# Findings (crashes, timeouts, inputs over the memory limit) are kept in build/asan/fuzz-findings
# with the log of their run, whose "Seed:" line repeats the run. New corpus inputs go to a scratch
# folder, never into the tree.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
SECONDS_EACH=${1:-600}
FILTER=${2:-.}
bash "$ZT_ROOT/scripts/install-deps.sh"

BUILD="$ZT_ROOT/build/asan"
cmake -S "$ZT_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    "${ZT_COMPILERS[@]}" \
    -DZT_SANITIZE=ON -DZT_FUZZ=ON -DZT_TESTS=ON
cmake --build "$BUILD"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
FINDINGS="$BUILD/fuzz-findings"
mkdir -p "$FINDINGS"
status=0
run_fuzzer() {
    local fuzzer=$1 corpus=$2 name scratch
    name=$(basename "$fuzzer")
    scratch=$(mktemp -d)
    # -seed=0: libFuzzer draws a seed and prints it. A run over 10 s on one input is a finding.
    if "$fuzzer" -seed=0 -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$FINDINGS/$name-" "$scratch" "$corpus" > "$FINDINGS/$name.log" 2>&1; then
        echo "fuzz: $name ok ($(grep -m1 -o 'Seed: [0-9]*' "$FINDINGS/$name.log"))"
        rm -f "$FINDINGS/$name.log"
    else
        tail -n 40 "$FINDINGS/$name.log"
        echo "fuzz: $name FAILED, log in $FINDINGS/$name.log"
        touch "$FINDINGS/$name.failed"
    fi
    rm -rf "$scratch"
}
rm -f "$FINDINGS"/*.failed
jobs_max=$(nproc)
while IFS='|' read -r fuzzer corpus; do
    [ -n "$fuzzer" ] || continue
    basename "$fuzzer" | grep -Eq "$FILTER" || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
    run_fuzzer "$fuzzer" "$corpus" &
done < "$BUILD/fuzzers.txt"
wait
if compgen -G "$FINDINGS/*.failed" > /dev/null; then status=1; fi
exit $status
