#!/usr/bin/env bash
# Starts the real editor under Xvfb with an animation file, answers the disclaimer as a user would,
# takes a screenshot and checks that the window shows the picture.
#   xvfb-smoke.sh TAMBLIN FILE.anm SCREENSHOT.png
set -euo pipefail
bin=$1 file=$2 shot=$3
convert=/usr/bin/convert # ImageMagick's own, whatever else is on the PATH

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

"$bin" "$file" >"$work/app.log" 2>&1 &
app=$!

# find_window TITLE [OTHER]: a visible window of that title that is not window OTHER.
find_window() {
    timeout 20 bash -c "until xdotool search --onlyvisible --name '^$1\$' 2>/dev/null | grep -vx '${2:-none}' | tail -1 | grep .; do sleep 0.2; done"
}
disclaimer=$(find_window "Tamblin") || { echo "no disclaimer window"; cat "$work/app.log"; exit 1; }
# No window manager runs: give the dialog the keyboard focus, then press Return for its default "Yes".
sleep 0.5
xdotool windowfocus "$disclaimer" 2>/dev/null || true
xdotool key Return
# This X server has no tablet: the notice about it comes on the first start, in a box captioned
# "Tamblin" like the disclaimer before it.
notice=$(find_window "Tamblin" "$disclaimer") || { echo "no tablet notice"; cat "$work/app.log"; exit 1; }
sleep 0.5
xdotool windowfocus "$notice" 2>/dev/null || true
xdotool key Return
title="$(basename "$file") - Tamblin"
main=$(find_window "$title") || { echo "no main window titled '$title'"; cat "$work/app.log"; exit 1; }
sleep 1.5
import -window root "$shot"

# The canvas pane fills the screen right of the palette and below the timeline. The picture is white
# paper with a dark drawing on it: that part of the screen must hold both.
canvas=(-crop 1000x800+250+200 +repage)
white=$("$convert" "$shot" "${canvas[@]}" -fill black +opaque white -format '%[fx:mean]' info:)
dark=$("$convert" "$shot" "${canvas[@]}" -threshold 25% -negate -format '%[fx:mean]' info:)
echo "main window $main; white share $white, dark share $dark"
awk -v w="$white" -v d="$dark" 'BEGIN { exit !(w > 0.3 && d > 0.001) }' || { echo "the picture is not on screen"; exit 1; }

# File > Exit through the keyboard, as a user without a mouse would.
xdotool windowfocus "$main" 2>/dev/null || true
xdotool key alt+f
sleep 0.3
xdotool key Up Return # Exit is the File menu's last item
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "the program did not end when its window closed"; exit 1; fi
app=
echo "smoke test passed"
