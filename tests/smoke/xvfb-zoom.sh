#!/usr/bin/env bash
# Starts the real editor under Xvfb on a blank 200 x 150 animation, presses Ctrl+= twice and checks
# that the picture covers 400 x 300 screen pixels.
#   xvfb-zoom.sh TAMBLIN TAMBLIN-CLI SCREENSHOT.png
set -euo pipefail
bin=$1 cli=$2 shot=$3
. "$(dirname "$0")/xvfb-start.sh"
xvfb_start
"$cli" new "$work/paper.anm" --size 196x150 # New widens 196 to 200
start_editor "$bin" "$work/paper.anm"

# The white areas of the screen, each as WxH+X+Y: the blank picture is one of them.
white_areas() {
    import -window root "$shot"
    "$convert" "$shot" -fill black +opaque white -define connected-components:verbose=true \
        -connected-components 4 null: | awk '$NF ~ /255,255,255|gray\(255\)|white/ { print $2 }'
}
areas=$(white_areas)
echo "$areas" | grep -q '^200x150+' || { echo "no 200x150 picture at the start: $areas"; exit 1; }
xdotool windowfocus "$main" 2>/dev/null || true
xdotool key ctrl+equal
sleep 0.3
xdotool key ctrl+equal
sleep 1
areas=$(white_areas)
echo "$areas" | grep -q '^400x300+' || { echo "no 400x300 picture after two zoom steps: $areas"; exit 1; }
echo "zoom test passed: $(echo "$areas" | grep '^400x300+')"
