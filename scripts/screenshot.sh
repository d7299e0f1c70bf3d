#!/bin/bash
# Starts the built program under Xvfb with a fresh preferences folder and a sample project and
# saves a picture of the screen, so a reviewer can look at the window.
#   scripts/screenshot.sh [build folder] [output.png] [project]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
OUT="${2:-$ROOT/build/screenshot.png}"
PROJECT="${3:-$ROOT/scripts/data/sample.ztrl2}"
PROGRAM="$BUILD/CoreGui/app/Zentrel"
for tool in xvfb-run import; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$PROGRAM" ] || { echo "screenshot.sh: no program at $PROGRAM" >&2; exit 1; }
[ -f "$PROJECT" ] || { echo "screenshot.sh: no project at $PROJECT" >&2; exit 1; }

PREFS="$(mktemp -d)"
RUNTIME="$(mktemp -d)"
chmod 700 "$RUNTIME"
trap 'rm -rf "$PREFS" "$RUNTIME"' EXIT
mkdir -p "$(dirname "$OUT")"

# Inside the server: start the program, wait until its window is mapped, take the picture and end
# only the program this script started.
INNER=$(cat <<'INNER_EOF'
set -u
"$PROGRAM" --forcenew --prefsdir "$PREFS" "$PROJECT" >"$PREFS/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
    if command -v xdotool >/dev/null && xdotool search --onlyvisible --name "Zentrel" >/dev/null 2>&1; then
        break
    fi
    sleep 0.5
done
sleep 3
if command -v xdotool >/dev/null; then
    for w in $(xdotool search --onlyvisible --name "Zentrel" 2>/dev/null); do
        echo "window title: $(xdotool getwindowname "$w")"
    done
fi
import -window root "$OUT"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER_EOF
)
export PROGRAM PREFS PROJECT OUT XDG_RUNTIME_DIR="$RUNTIME"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$INNER"
echo "screenshot: $OUT"
