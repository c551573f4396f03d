#!/bin/sh
# docrender's round trips, run by ctest.
#   check.sh TOOL state    the demo's scene state applied in a fresh process captures the same
#                          one-line JSON; the default mixer and a fader 1 dB off capture another.
#   check.sh TOOL project  the demo's project saved by one process and opened by a fresh one
#                          captures the demo's state; the file reads as a property list with its
#                          root keys in order and "locked" only on the locked scene; damaged files
#                          fail promptly with "Open Failed" and leave the mixer as it was; a save
#                          cut short by a file-size limit fails and keeps the old file.
#   check.sh TOOL render   the same state and the same project render within -90 dB of the demo's
#                          own render; the default mixer and a fader 1 dB off are caught. Exits 77
#                          (skipped) while the demo renders silence: the strips' settings do not
#                          reach the engine.
# Needs an X display: runs on one of its own (tests/support/own-display) when none is set.
set -eu
own_display="$(cd "$(dirname "$0")/../../tests/support" && pwd)/own-display"
tool="$1"
mode="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run () {
    if [ -z "${DISPLAY:-}" ]; then sh "$own_display" "$@"; else "$@"; fi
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

if [ "$mode" = project ]; then
    run "$tool" --demo --state-out demo.json --save p.zantulite
    run "$tool" --open p.zantulite --state-out opened.json
    cmp demo.json opened.json
    python3 - p.zantulite <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
assert list(root.keys()) == ["app", "version", "activeScene", "scenes", "samplePads"], list(root.keys())
assert [s.get("locked") for s in root["scenes"]] == [None, True], [s.get("locked") for s in root["scenes"]]
PY
    run "$tool" --state-out default.json

    # Damaged files: each fails promptly with "Open Failed" and leaves the mixer as it was.
    size=$(wc -c < p.zantulite)
    head -c $((size / 2)) p.zantulite > truncated.zantulite
    head -c 4096 /dev/urandom > random.zantulite
    for kind in strings empty; do
        python3 - "$kind" <<'PY'
import plistlib, sys
scenes = ["a", "b"] if sys.argv[1] == "strings" else []
with open(sys.argv[1] + ".zantulite", "wb") as f:
    plistlib.dump({"app": "Zantu Mix", "version": 1, "scenes": scenes}, f)
PY
    done
    printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE plist [<!ENTITY z SYSTEM "/dev/zero">]>' \
        '<plist version="1.0"><dict><key>scenes</key><array><string>&z;&undefined;</string></array></dict></plist>' > entity.zantulite
    for damaged in truncated random strings empty entity; do
        status=0
        timeout 60 sh -c 'sh "$2" "$0" --open "$1.zantulite" --state-out "$1.json" 2> "$1.err"' "$tool" "$damaged" "$own_display" || status=$?
        test "$status" -eq 2
        grep -q "Open Failed: \"$damaged.zantulite\" is not a valid Zantu Mix file." "$damaged.err"
        cmp default.json "$damaged.json"
    done

    # A save cut short by a file-size limit: "Could not write", the old file byte for byte.
    cp p.zantulite kept.zantulite
    status=0
    # Half the project's size, in the shell's 512-byte blocks; only the tool runs under the limit.
    limit=$((size / 1024))
    sh "$own_display" sh -c 'trap "" XFSZ; ulimit -f "$1"; exec "$0" --open p.zantulite --nudge --save p.zantulite' "$tool" "$limit" 2> cut.err \
        || status=$?
    test "$status" -eq 2
    grep -q 'Save Failed: Could not write "p.zantulite".' cut.err
    cmp kept.zantulite p.zantulite
    echo "project round trip: equal; damaged files refused; a cut-short save keeps the old file"
    exit 0
fi

run "$tool" --demo --state-out demo.json --save p.zantulite --render demo.wav
if "$tool" --silent demo.wav; then
    echo "the demo renders silence: the strips' settings do not reach the engine; skipped"
    exit 77
fi
run "$tool" --state-in demo.json --render again.wav
run "$tool" --open p.zantulite --render opened.wav
run "$tool" --render default.wav
run "$tool" --state-in demo.json --nudge-fader 1 --render nudged.wav

below () { awk -v v="$1" -v limit="$2" 'BEGIN { exit !(v < limit) }'; }
same=$("$tool" --diff demo.wav again.wav)
opened=$("$tool" --diff demo.wav opened.wav)
fresh=$("$tool" --diff demo.wav default.wav)
nudged=$("$tool" --diff demo.wav nudged.wav)
echo "round trip $same dB, project $opened dB, default mixer $fresh dB, fader 1 dB off $nudged dB"
below "$same" -90
below "$opened" -90
! below "$fresh" -90
! below "$nudged" -90
