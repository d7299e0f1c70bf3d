#!/bin/bash
# Builds the benchmarks in the Release tree (never under sanitizers) and runs each one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$ZT_ROOT/scripts/install-deps.sh"
BUILD="$ZT_ROOT/build/release"
cmake -S "$ZT_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${ZT_COMPILERS[@]}" -DZT_TESTS=OFF -DZT_BENCH=ON
cmake --build "$BUILD"
status=0
while IFS= read -r b; do
    echo "== $(basename "$b")"
    "$b" "$@" || status=1
done < <(find "$BUILD/bench" -type f -name 'bench_*' -perm -u+x | sort)
exit $status
