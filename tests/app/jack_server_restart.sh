#!/bin/sh
# The whole program on a private JACK server (the dummy back end) that is taken away under it and
# started again under the same name, ended by SIGTERM or by Ctrl+Q in each state the server puts it
# in: running on the server; waiting after the server was killed; the server's client again, with
# the ports and connections it had, after the server was started again (within 5 s of that start:
# the time is printed). In every state the program ends with status 0 within 15 s.
# Usage: jack_server_restart.sh PROGRAM (under the caller's X server; without DISPLAY it starts one
# of its own with tests/support/own-display).
set -u
if [ -z "${DISPLAY:-}" ]; then
    exec sh "$(dirname "$0")/../support/own-display" sh "$0" "$@"
fi
program="$1"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
jack=""
cleanup() {
    [ -n "$pid" ] && { kill -9 "$pid"; wait "$pid"; } 2>/dev/null
    # A killed server leaves its name in the server registry: one started and stopped under the
    # same name takes it out.
    if [ -z "$jack" ] && [ -n "${killed:-}" ]; then start_server && wait_for 10 server_runs; fi
    [ -n "$jack" ] && { kill "$jack"; wait "$jack"; } 2>/dev/null
    # The killed server's clients leave their semaphores behind.
    [ -n "${JACK_DEFAULT_SERVER:-}" ] && rm -f /dev/shm/jack_sem.0_"$JACK_DEFAULT_SERVER"_* /dev/shm/jack_"$JACK_DEFAULT_SERVER"_*
    rm -rf "$root"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($case): $*"
    echo "program:"; tail -n 20 "$root/app.log"
    echo "server:"; tail -n 10 "$root/jackd.log"
    exit 1
}
# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds or SECONDS have passed.
wait_for() {
    limit=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}
now_ms() { date +%s%3N; }

lib="$XDG_DATA_HOME/ZantuMixDuvu"
mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$lib"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
: > "$lib/donation_shown"
: > "$lib/startup_sound_off"

# The server starts in its turn among the tests' own servers on this machine (see run_with_jack.sh);
# the turn is held on descriptor 9 until this script ends.
# The name has no process number: a server killed here whose registry entry outlived it is
# reclaimed by the next server of the same name (the registry keeps eight and reclaims no other).
export JACK_DEFAULT_SERVER="zantu-restart-$(id -u)" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
exec 9>"/tmp/zantu-jackd-$(id -u).lock"
flock 9
killed=""
start_server() {
    jackd -n "$JACK_DEFAULT_SERVER" -t 5000 -d dummy -r 48000 -p 256 9>&- >> "$root/jackd.log" 2>&1 &
    jack=$!
    killed=""
}
server_runs() { jack_wait -c 2>/dev/null | grep -q '^running'; }
kill_server() {
    kill -9 "$jack"
    wait "$jack" 2>/dev/null
    jack=""
    killed=1
}
connections() { jack_lsp -c 2>/dev/null | awk '/^[^ ]/ { port = $1 } /^ / { if (port ~ /^ZantuMix:/) print port ">" $1 }' | sort; }
# The program's connections, once two looks half a second apart find the same ones: the device
# makes them one by one, and a look between two would take a part for the whole.
settled_connections() {
    first=$(connections)
    sleep 0.5
    [ -n "$first" ] && [ "$first" = "$(connections)" ]
}
connected_as_before() { [ "$(connections)" = "$before" ]; }

window_id() { xwininfo -root -tree | grep '"Zantu Mix Duvu - ' | awk '{ print $1 }' | head -n 1; }
window_shown() {
    id=$(window_id)
    [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"
}
gone() { ! kill -0 "$pid" 2>/dev/null; }

# run_case STATE ENDING: the program started on a running server, brought to STATE (running,
# waiting, back) and ended by ENDING (term, ctrl-q).
run_case() {
    case="$1 / $2"
    server_runs || { start_server && wait_for 30 server_runs; } || fail "the JACK dummy server did not start"
    sh "$private_home" run "$program" 9>&- >> "$root/app.log" 2>&1 &
    pid=$!
    wait_for 60 window_shown || fail "the main window is not shown after 60 s"
    wait_for 30 settled_connections || fail "the program is not connected to the server"
    before=$(connections)
    if [ "$1" != running ]; then
        kill_server
        # The program's look at its server comes every tenth of a second.
        sleep 1
        kill -0 "$pid" 2>/dev/null || fail "the program ended with its server"
    fi
    if [ "$1" = back ]; then
        start_server
        started=$(now_ms)
        wait_for 30 connected_as_before || fail "not connected as before 30 s after the server started: $(connections | tr '\n' ' ')(before: $(echo "$before" | tr '\n' ' '))"
        echo "$case: connected as before $(($(now_ms) - started)) ms after the server was started"
    fi
    asked=$(now_ms)
    if [ "$2" = term ]; then
        kill -TERM "$pid"
    else
        xdotool windowfocus --sync "$(window_id)" 2>/dev/null
        xdotool key ctrl+q
    fi
    wait_for 15 gone || fail "the program still runs 15 s after $2"
    wait "$pid"
    status=$?
    pid=""
    [ "$status" = 0 ] || fail "$2 gave status $status"
    echo "$case: ended $(($(now_ms) - asked)) ms after $2"
}

for state in running waiting back; do
    for ending in term ctrl-q; do
        run_case "$state" "$ending"
    done
done
echo "PASS"
