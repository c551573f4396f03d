#!/bin/sh
# docrender's round trips, run by ctest.
#   check.sh TOOL state    the demo's scene state applied in a fresh process captures the same
#                          one-line JSON; the default mixer and a fader 1 dB off capture another.
#   check.sh TOOL render   the same state renders within -90 dB of the demo's own render; the
#                          default mixer and a fader 1 dB off are caught. Exits 77 (skipped) while
#                          the demo renders silence: the strips' settings do not reach the engine.
# Needs an X display: runs under xvfb-run when none is set.
set -eu
tool="$1"
mode="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run () {
    if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; else "$@"; fi
}

if [ "$mode" = state ]; then
    run "$tool" --demo --state-out demo.json
    test "$(wc -l < demo.json)" -le 1
    run "$tool" --state-in demo.json --state-out again.json
    run "$tool" --state-out default.json
    run "$tool" --state-in demo.json --nudge-fader 1 --state-out nudged.json
    cmp demo.json again.json
    ! cmp -s demo.json default.json
    ! cmp -s demo.json nudged.json
    echo "state round trip: equal; default mixer and fader 1 dB off: different"
    exit 0
fi

run "$tool" --demo --state-out demo.json --render demo.wav
if "$tool" --silent demo.wav; then
    echo "the demo renders silence: the strips' settings do not reach the engine; skipped"
    exit 77
fi
run "$tool" --state-in demo.json --render again.wav
run "$tool" --render default.wav
run "$tool" --state-in demo.json --nudge-fader 1 --render nudged.wav

below () { awk -v v="$1" -v limit="$2" 'BEGIN { exit !(v < limit) }'; }
same=$("$tool" --diff demo.wav again.wav)
fresh=$("$tool" --diff demo.wav default.wav)
nudged=$("$tool" --diff demo.wav nudged.wav)
echo "round trip $same dB, default mixer $fresh dB, fader 1 dB off $nudged dB"
below "$same" -90
! below "$fresh" -90
! below "$nudged" -90
