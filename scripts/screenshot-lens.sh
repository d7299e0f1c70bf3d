#!/bin/bash
# Starts the built program under Xvfb with the scripted camera (ZT_CAMERA_SOURCE) playing drawn
# circle-grid pictures, opens Laser Tools > Calibrate Camera Lens and saves pictures of the wizard:
# the camera page with the scripted camera chosen, and the capture page after one capture.
#   scripts/screenshot-lens.sh [build folder] [output folder]
# Writes lens-setup.png and lens-capture.png into the output folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/asan}"
OUTDIR="${2:-$ROOT/build}"
PROGRAM="$BUILD/CoreGui/app/Zentrel"
for tool in xvfb-run import convert xdotool; do
    command -v "$tool" >/dev/null || { echo "screenshot-lens.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$PROGRAM" ] || { echo "screenshot-lens.sh: no program at $PROGRAM" >&2; exit 1; }

PREFS="$(mktemp -d)"
RUNTIME="$(mktemp -d)"
chmod 700 "$RUNTIME"
trap 'rm -rf "$PREFS" "$RUNTIME"' EXIT
mkdir -p "$OUTDIR" "$PREFS/frames"
# A device whose port is not there: the window shows it disconnected.
cat >"$PREFS/prefs.ini" <<PREFS_EOF
{"DefaultDevice": 0,
 "DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Workshop GRBL", "Width": 400,
                 "Height": 300, "HomeOnStartup": false, "Settings": {"CommPort": "$PREFS/ttyLaser"}}]}
PREFS_EOF

# Nine pictures of the 4 x 11 asymmetric circle grid at the nine places of the capture positions.
for k in 0 1 2 3 4 5 6 7 8; do
    ox=$((300 + (k % 3) * 150))
    oy=$((120 + (k / 3) * 60))
    draw=""
    for i in $(seq 0 10); do
        for j in 0 1 2 3; do
            x=$((ox + (2 * j + i % 2) * 55))
            y=$((oy + i * 55))
            draw="$draw circle $x,$y $((x + 18)),$y"
        done
    done
    convert -size 1296x972 xc:'#e8e8e4' -fill '#202020' -draw "$draw" -blur 0x1.2 -colorspace Gray -depth 8 \
        "$(printf "%s/frames/%02d.png" "$PREFS" "$k")"
done

# Inside the server. No window manager runs here: the wizard opens at a fixed place and its
# buttons are clicked at their places in the wizard (950 x 600).
INNER=$(cat <<'INNER_EOF'
set -u
"$PROGRAM" --forcenew --prefsdir "$PREFS" >"$PREFS/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
    xdotool search --onlyvisible --class "Zentrel" >/dev/null 2>&1 && break
    sleep 0.5
done
sleep 3
win=$(xdotool search --onlyvisible --class "Zentrel" 2>/dev/null | head -1)
xdotool windowfocus --sync "$win" 2>/dev/null || true
# The Laser Tools menu; its second entry is Calibrate Camera Lens.
xdotool mousemove 234 9 click 1
sleep 1
xdotool key Down Down Return
for _ in $(seq 1 40); do
    wiz=$(xdotool search --onlyvisible --name "^Lens Calibration Wizard" 2>/dev/null | head -1)
    [ -n "$wiz" ] && break
    sleep 0.25
done
if [ -z "${wiz:-}" ]; then
    echo "screenshot-lens.sh: the wizard did not appear" >&2
    kill "$pid"; wait "$pid" 2>/dev/null; exit 0
fi
sleep 2
xdotool windowfocus --sync "$wiz" 2>/dev/null || true
xdotool key Down   # from "None" to the scripted camera
sleep 4
import -window root "$SETUP_OUT"
xdotool mousemove --window "$wiz" 27 392 click 1    # Standard Lens
sleep 0.5
xdotool mousemove --window "$wiz" 898 576 click 1   # Next
sleep 2
xdotool mousemove --window "$wiz" 124 306 click 1   # Capture
sleep 6
import -window root "$CAPTURE_OUT"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
INNER_EOF
)
SETUP_OUT="$OUTDIR/lens-setup.png"
CAPTURE_OUT="$OUTDIR/lens-capture.png"
export PROGRAM PREFS SETUP_OUT CAPTURE_OUT XDG_RUNTIME_DIR="$RUNTIME"
ZT_CAMERA_SOURCE="$PREFS/frames/%02d.png" ZT_CAMERA_LISTEN=0 ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$INNER"
[ -f "$SETUP_OUT" ] && echo "the lens wizard's camera page: $SETUP_OUT"
[ -f "$CAPTURE_OUT" ] && echo "the lens wizard after a capture: $CAPTURE_OUT"
