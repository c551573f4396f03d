#!/bin/sh
# The table of what a strip's controls make the engine play: each row runs
# strip_render with its options and compares outputs 1-4 within 0.005 dB (the tool prints two decimals)
# ("-inf" must be -inf). Usage: check.sh path/to/strip_render
# Needs an X display: runs on one of its own (tests/support/own-display) when none is set.
tool="$1"
own_display="$(cd "$(dirname "$0")/../../tests/support" && pwd)/own-display"
failed=0
run () {
    if [ -z "${DISPLAY:-}" ]; then sh "$own_display" "$@"; else "$@"; fi
}
row() {
    options="$1"
    expected="$2"
    actual=$(run "$tool" $options | awk '{ print $3 }' | tr '\n' ' ')
    if ! echo "$expected|$actual" | awk -F'|' '{
            n = split($1, want, " "); m = split($2, got, " ");
            if (n != 4 || m != 4) exit 1;
            for (i = 1; i <= 4; i++) {
                if (want[i] == "-inf" || got[i] == "-inf") { if (want[i] != got[i]) exit 1; continue }
                d = want[i] - got[i]; if (d < 0) d = -d; if (d > 0.005) exit 1
            } }'; then
        echo "strip_render $options: expected $expected, got $actual"
        failed=1
    fi
}
row "" "-6.00 -6.00 -inf -inf"
row "--pan-law -3" "-3.00 -3.00 -inf -inf"
row "--fader -10" "-16.00 -16.00 -inf -inf"
row "--pan -100" "0.00 -inf -inf -inf"
row "--input 9 --pan 50" "-3.01 0.00 -inf -inf"
row "--send 1:11:-6" "-6.00 -6.00 -12.00 -12.00"
row "--fader -20 --send 1:11:-6:pre" "-26.00 -26.00 -6.00 -6.00"
row "--insert 1:49:0=6" "0.00 0.00 -inf -inf"
row "--vca -10" "-16.00 -16.00 -inf -inf"
row "--mute" "-inf -inf -inf -inf"
row "--no-sync" "-inf -inf -inf -inf"
exit $failed
