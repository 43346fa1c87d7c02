#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb), under the openbox window manager, or
# with no window manager at all when the first argument is --no-wm. Ends with 77, a skipped
# test, when a tool it needs is missing (scripts/install-deps.sh installs them).
#
# Usage: x11_session.sh [--no-wm] PROGRAM [ARGUMENT...]
set -euo pipefail

wm=openbox
if [[ "${1:-}" == "--no-wm" ]]; then
    wm=""
    shift
fi
for tool in Xvfb xprop xwininfo xdotool $wm; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients; it listens on a
# local socket only.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

if [[ -n "$wm" ]]; then
    HOME="$work" "$wm" --sm-disable 2>"$work/wm.log" &
    started+=($!)
    # The window manager is ready once it has announced itself on the root window.
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

QT_QPA_PLATFORM=xcb "$@"
