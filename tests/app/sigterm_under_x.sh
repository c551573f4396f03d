#!/bin/sh
# The whole program under an X server in a temporary home, started and sent
# SIGTERM three times: each time it ends with status 0 within 5 s (before the
# shell's 6 s exit watchdog would end it), the settings file it leaves is whole
# and a key added to it before the first start is still there.
# Usage: sigterm_under_x.sh PROGRAM (run with DISPLAY set, e.g. under tests/support/own-display).
set -u
program="$1"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
trap '[ -n "$pid" ] && { kill -9 "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$root"' EXIT
export ZANTU_AUDIO_DEVICES=offline
lib="$XDG_DATA_HOME/ZantuMixDuvu"
settings="$XDG_CONFIG_HOME/ZantuMixDuvu/Zantu Mix Duvu.settings"
mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$XDG_CONFIG_HOME/ZantuMixDuvu" "$lib"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="addedByHand" val="survives"/>\n</PROPERTIES>\n' \
    > "$settings"
: > "$lib/donation_shown"
: > "$lib/startup_sound_off"

fail() { echo "FAIL: $*"; tail -n 20 "$root"/run*.log; exit 1; }
window_shown() {
    id=$(xwininfo -root -tree 2>/dev/null | grep -E '"Zantu Mix Duvu( - [^"]*)?":' | awk '{ print $1 }' | head -n 1)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"
}

for run in 1 2 3; do
    sh "$private_home" run "$program" > "$root/run$run.log" 2>&1 &
    pid=$!
    # The main window is mapped once the splash reveals it, never while it is built.
    shown=""
    for i in $(seq 1 150); do
        if window_shown; then
            shown=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "run $run ended before its window showed"
        sleep 0.2
    done
    [ -n "$shown" ] || fail "run $run: no window after 30 s"
    sleep 0.5
    start=$(date +%s%N)
    kill -TERM "$pid"
    ended=""
    for i in $(seq 1 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
            ended=yes
            break
        fi
        sleep 0.1
    done
    # A question the program put up instead of ending (say, "Unsaved Changes") names the cause.
    [ -n "$ended" ] || fail "run $run: still running 5 s after SIGTERM; its named windows: $(xwininfo -root -tree 2>/dev/null | grep -o '"[^"]*": ("[^"]*" "Zantu[^"]*")' | tr '\n' ' ')"
    wait "$pid"
    status=$?
    pid=""
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$status" = 0 ] || fail "run $run: SIGTERM gave status $status"
    [ "$ms" -lt 5000 ] || fail "run $run: ended $ms ms after SIGTERM"
    grep -q '</PROPERTIES>' "$settings" || fail "run $run: the settings file is not whole"
    grep -q 'name="addedByHand" val="survives"' "$settings" || fail "run $run: the added key was lost"
    grep -q 'name="recentFiles"' "$settings" || fail "run $run: the program's own settings were not saved"
    echo "run $run ended $ms ms after SIGTERM"
done
echo "PASS"
