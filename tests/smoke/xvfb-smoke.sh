#!/usr/bin/env bash
# Starts the real editor under Xvfb with an animation file, answers the disclaimer as a user would,
# takes a screenshot and checks that the window shows the picture.
#   xvfb-smoke.sh TAMBLIN FILE.anm SCREENSHOT.png
set -euo pipefail
bin=$1 file=$2 shot=$3
. "$(dirname "$0")/xvfb-start.sh"
xvfb_start
start_editor "$bin" "$file"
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
