#!/bin/sh
# The whole program under an X server, in a temporary home that holds the
# language choice, "donation_shown", "startup_sound_off", an earlier version's
# Music folder and a pending reset of the recordings (level 128):
#   the window shows after about 3 s, the defaults exist, the old folder was
#   taken over, the reset moved the recordings, a second launch hands over and
#   ends, and SIGTERM ends the program with status 0. Without a display the
#   program says so and ends with status 1.
# Usage: startup_under_x.sh PROGRAM (run with DISPLAY set, e.g. under tests/support/own-display).
set -u
program="$1"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
trap '[ -n "$pid" ] && { kill -9 "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$root"' EXIT
lib="$XDG_DATA_HOME/ZantuMixDuvu"
mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$lib" "$XDG_MUSIC_DIR/ZantuMix-Duvu" "$XDG_MUSIC_DIR/ZantuMix-Pro/Recording"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
: > "$lib/donation_shown"
: > "$lib/startup_sound_off"
echo "from the earlier version" > "$XDG_MUSIC_DIR/ZantuMix-Duvu/notes.txt"
echo take > "$XDG_MUSIC_DIR/ZantuMix-Pro/Recording/take.wav"
echo 128 > "$lib/reset_request.txt"

fail() { echo "FAIL: $*"; exit 1; }
# Whether the main window (titled "Zantu Mix Duvu", then "Zantu Mix Duvu - " and the
# document's name) is mapped.
window_shown() {
    id=$(xwininfo -root -tree | grep -E '"Zantu Mix Duvu( - [^"]*)?":' | awk '{ print $1 }' | head -n 1)
    [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"
}

# Without a display the main application says so and ends with status 1; so
# does a scanner command line whose pipe does not connect.
for args in "" "--zantumixpluginscan:no-such-pipe"; do
    env -u DISPLAY sh "$private_home" run "$program" $args > "$root/nodisplay.log" 2>&1
    status=$?
    [ "$status" = 1 ] || fail "without a display ($args) the status is $status"
    grep -q "needs an X display" "$root/nodisplay.log" || fail "without a display ($args) nothing was said"
done

start=$(date +%s%N)
sh "$private_home" run "$program" > "$root/first.log" 2>&1 &
pid=$!
# The window appears when the splash reveals it, 3 s after the splash came up (a loaded
# machine may take much longer to start the program: up to 30 s), and is never mapped before:
# looked for every 50 ms, so a window mapped for a moment while it is built is seen too.
shown_ms=""
for i in $(seq 1 600); do
    if window_shown; then
        shown_ms=$(( ($(date +%s%N) - start) / 1000000 ))
        break
    fi
    sleep 0.05
done
[ -n "$shown_ms" ] || fail "the window is not shown after 30 s"
[ "$shown_ms" -ge 3000 ] || fail "the window was mapped after $shown_ms ms, before the splash revealed it"
echo "window shown after $shown_ms ms"

[ -f "$lib/defaults_installed" ] || fail "no defaults_installed"
[ "$(ls "$XDG_MUSIC_DIR/ZantuMix-Duvu/Presets" | grep -c '\.plist$')" = 15 ] || fail "the channel presets are missing"
[ -f "$XDG_MUSIC_DIR/ZantuMix-Duvu OLD/ImportLog.txt" ] || fail "the old Music folder was not taken over"
[ -f "$XDG_MUSIC_DIR/ZantuMix-Duvu/notes.txt" ] || fail "the old content was not imported"
ls "$XDG_MUSIC_DIR"/ZantuMix\ Reset\ */Music/ZantuMix-Pro/Recording/take.wav > /dev/null 2>&1 || fail "the reset did not move the recordings"
[ -e "$lib/reset_request.txt" ] && fail "the reset request is still there"

sh "$private_home" run "$program" --second > "$root/second.log" 2>&1 &
second=$!
# It hands its command line over and ends (a loaded machine may take a while to start it).
limit=$(($(date +%s) + 30))
while kill -0 "$second" 2>/dev/null && [ "$(date +%s)" -lt "$limit" ]; do sleep 0.2; done
kill -0 "$second" 2>/dev/null && { kill "$second"; fail "the second launch did not end"; }
wait "$second" || fail "the second launch ended with an error"
kill -0 "$pid" 2>/dev/null || fail "the first instance ended"

kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "SIGTERM gave status $status"
echo "PASS"
