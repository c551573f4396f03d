#!/bin/sh
# The whole program on JACK's dummy back end, as scripts/run starts it on a machine without a sound
# card, in a temporary home seeded with a settings file (a theme whose backgrounds are #103050) and
# "webremote.json" (enabled, on a port that was free a moment before):
#   the main window shows in the seeded colour with both toolbar rows, the web remote listens on its
#   port, the outputs stay below -80 dBFS until a 240 Hz tone reaches the first two inputs
#   (ZANTU_DEV_INPUT=9 gives Audio 1 device inputs 1 and 2) and then carry it within 6 dB, and
#   SIGTERM ends the program with status 0.
# Usage: run_with_jack.sh PROGRAM (run with DISPLAY set, e.g. under tests/support/own-display).
set -u
program="$1"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
jack=""
tone=""
cleanup() {
    for p in $pid $tone $jack; do
        kill "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -n 20 "$root/app.log"; exit 1; }
# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds or SECONDS have passed.
wait_for() {
    limit=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}
jack_running() { jack_wait -c 2>/dev/null | grep -q '^running'; }
has_port() { jack_lsp 2>/dev/null | grep -q "^$1\$"; }

lib="$XDG_DATA_HOME/ZantuMixDuvu"
main_config="$XDG_CONFIG_HOME/ZantuMixDuvu"
mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$main_config" "$lib"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
theme='{"bodyBg": "#FF103050", "topbarBg": "#FF103050", "stripAreaBg": "#FF103050"}'
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="theme" val="%s"/>\n</PROPERTIES>\n' \
    "$(printf '%s' "$theme" | sed 's/"/\&quot;/g')" > "$main_config/Zantu Mix Duvu.settings"
# A port no other run uses (a second copy of the suite may run this script at the same time).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])') || exit 1
printf '{"enabled": true, "port": %s, "pin": "123456", "tokens": []}\n' "$port" > "$main_config/webremote.json"
: > "$lib/donation_shown"
: > "$lib/startup_sound_off"

# A JACK server of our own; clients never start one by themselves. It starts in its turn among the
# tests' own servers on this machine (servers started side by side break each other through their
# shared registry), and the turn is held on descriptor 9 until this script ends.
export JACK_DEFAULT_SERVER="zantu-run-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
exec 9>"/tmp/zantu-jackd-$(id -u).lock"
flock 9
# A client gets 5 s to answer before the server drops it: a busy machine can starve one longer than
# the default half second.
jackd -n "$JACK_DEFAULT_SERVER" -t 5000 -d dummy -r 48000 -p 256 9>&- > "$root/jackd.log" 2>&1 &
jack=$!
wait_for 30 jack_running || fail "the JACK dummy server did not start"

ZANTU_DEV_INPUT=9 sh "$private_home" run "$program" 9>&- > "$root/app.log" 2>&1 &
pid=$!

window_id() { xwininfo -root -tree | grep '"Zantu Mix Duvu - ' | awk '{ print $1 }' | head -n 1; }
shown=""
for i in $(seq 1 150); do
    id=$(window_id)
    if [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"; then
        sleep 0.5
        xwininfo -id "$id" | grep -q "IsViewable" && { shown=$id; break; }
    fi
    sleep 0.2
done
[ -n "$shown" ] || fail "the main window is not shown after 30 s"

# The seeded colour covers the window's own backgrounds (top and bottom bars, the gaps between
# strips): at least 2 % of its pixels, where the default theme has none of it.
# A loaded machine may show the window a while before its first paint: the picture is taken
# again until the colour is there (20 s at most).
seeded_share() { convert "$root/window.png" -fill black +opaque "#103050" -fill white -opaque "#103050" -format "%[fx:mean]" info:; }
seeded() {
    import -window "$shown" "$root/window.png" || return 1
    share=$(seeded_share)
    awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }'
}
share=0
wait_for 20 seeded || fail "the seeded background colour covers only $share of the window"
# Both toolbar rows: the band under the menu bar and the window's last rows are mostly bar.
band_share() {
    convert "$root/window.png" -crop "$1" +repage -fill black +opaque "#103050" -fill white -opaque "#103050" -format "%[fx:mean]" info:
}
width=$(xwininfo -id "$shown" | sed -n 's/.*Width: //p')
height=$(xwininfo -id "$shown" | sed -n 's/.*Height: //p')
top_row=$(band_share "${width}x16+0+32")
bottom_row=$(band_share "${width}x16+0+$((height - 20))")
awk -v t="$top_row" -v b="$bottom_row" 'BEGIN { exit !(t >= 0.2 && b >= 0.2) }' \
    || fail "no two toolbar rows in the seeded colour (top $top_row, bottom $bottom_row)"

# The web remote starts listening on its own after the window shows.
remote_listens() { ss -ltnp 2>/dev/null | grep ":$port " | grep -q "pid=$pid,"; }
wait_for 30 remote_listens || fail "the web remote does not listen on port $port"

wait_for 30 has_port ZantuMix:out_2 && has_port ZantuMix:in_2 || fail "the program has no JACK ports"

# record FILE PORT...: one second of the ports into FILE; a recorder the starved server dropped
# is tried again (three tries).
record() {
    file="$1"
    shift
    for try in 1 2 3; do
        jack_rec -f "$file" -d 1 "$@" > "$root/rec.log" 2>&1 && return 0
        echo "jack_rec try $try: $(tail -n 3 "$root/rec.log" | tr '\n' ' ')" >> "$root/rec-tries.log"
    done
    return 1
}
rec_failed() { fail "jack_rec failed: $(cat "$root/rec-tries.log" 2>/dev/null) jackd: $(tail -n 5 "$root/jackd.log" | tr '\n' ' ')"; }

# Peak level in dBFS of a recording ("-inf" for digital silence).
peak() { ffmpeg -hide_banner -nostats -i "$1" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \([^ ]*\) dB.*/\1/p'; }
mean() { ffmpeg -hide_banner -nostats -i "$1" -af volumedetect -f null - 2>&1 | sed -n 's/.*mean_volume: \([^ ]*\) dB.*/\1/p'; }

jack_simple_client > "$root/tone.log" 2>&1 &
tone=$!
wait_for 30 has_port jack_simple_client:output2 || fail "the tone client did not start"

record "$root/before.wav" ZantuMix:out_1 ZantuMix:out_2 || rec_failed
quiet=$(peak "$root/before.wav")
[ -n "$quiet" ] || fail "no level of the recording before the tone"
awk -v p="$quiet" 'BEGIN { exit !(p == "-inf" || p + 0 < -80) }' || fail "before the tone the outputs peak at $quiet dBFS"

jack_connect jack_simple_client:output1 ZantuMix:in_1 && jack_connect jack_simple_client:output2 ZantuMix:in_2 || fail "the tone could not be connected"
# The tone reaches the outputs once the graph has taken the connections: a loaded machine may
# take a while, so the measured recording starts when a second of output carries it.
tone_arrived() {
    record "$root/probe.wav" ZantuMix:out_1 || return 1
    level=$(peak "$root/probe.wav")
    [ -n "$level" ] && [ "$level" != "-inf" ] && awk -v p="$level" 'BEGIN { exit !(p + 0 > -40) }'
}
wait_for 30 tone_arrived || fail "the tone did not reach the outputs within 30 s"
# The tone and the outputs are recorded over the same second.
jack_rec -f "$root/tone.wav" -d 1 jack_simple_client:output1 jack_simple_client:output2 > "$root/rec-tone.log" 2>&1 &
rec=$!
jack_rec -f "$root/after.wav" -d 1 ZantuMix:out_1 ZantuMix:out_2 > "$root/rec.log" 2>&1
after_status=$?
wait $rec
tone_status=$?
if [ "$after_status" != 0 ] || [ "$tone_status" != 0 ]; then
    # Both again, once, when the server dropped one of them.
    jack_rec -f "$root/tone.wav" -d 1 jack_simple_client:output1 jack_simple_client:output2 > "$root/rec-tone.log" 2>&1 &
    rec=$!
    jack_rec -f "$root/after.wav" -d 1 ZantuMix:out_1 ZantuMix:out_2 > "$root/rec.log" 2>&1 || { wait $rec; echo "after: $(tail -n 3 "$root/rec.log")" > "$root/rec-tries.log"; rec_failed; }
    wait $rec || { echo "tone: $(tail -n 3 "$root/rec-tone.log")" > "$root/rec-tries.log"; rec_failed; }
fi
source_level=$(mean "$root/tone.wav")
output_level=$(mean "$root/after.wav")
[ -n "$source_level" ] && [ -n "$output_level" ] || fail "no level of the tone recordings"
awk -v a="$source_level" -v b="$output_level" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 6) }' \
    || fail "the outputs carry the tone at $output_level dB, the tone is $source_level dB"
echo "window shown, seeded colour on $share of it, web remote on $port, silence $quiet dBFS, tone $source_level dB in and $output_level dB out"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "SIGTERM gave status $status"
echo "PASS"
