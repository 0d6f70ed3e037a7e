# Sourced by the tests that drive the real editor in a real X server:
#   xvfb_start              starts Xvfb with a folder of its own ($work) for settings and state
#   start_editor BIN FILE   starts the editor on FILE, answers the disclaimer and the tablet notice as a
#                           user would, and sets $main to the main window
# Everything started is stopped when the sourcing script ends.
convert=/usr/bin/convert # ImageMagick's own, whatever else is on the PATH

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

xvfb_start() {
    export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/run
    mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    unset QT_QPA_PLATFORM
}

# find_window TITLE [OTHER]: a visible window of that title that is not window OTHER.
find_window() {
    timeout 20 bash -c "until xdotool search --onlyvisible --name '^$1\$' 2>/dev/null | grep -vx '${2:-none}' | tail -1 | grep .; do sleep 0.2; done"
}

start_editor() {
    "$1" "$2" >"$work/app.log" 2>&1 &
    app=$!
    local disclaimer notice title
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
    title="$(basename "$2") - Tamblin"
    main=$(find_window "$title") || { echo "no main window titled '$title'"; cat "$work/app.log"; exit 1; }
    sleep 1.5
}
