#!/bin/bash
# Installs what is needed, builds the Release program and starts it (under Xvfb without a display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$ZT_ROOT/scripts/install-deps.sh"
BUILD="$ZT_ROOT/build/release"
cmake -S "$ZT_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${ZT_COMPILERS[@]}" -DZT_TESTS=OFF
cmake --build "$BUILD" --target Zentrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a "$BUILD/CoreGui/app/Zentrel" "$@"
fi
exec "$BUILD/CoreGui/app/Zentrel" "$@"
