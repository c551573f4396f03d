#!/bin/sh
# plistconv's check: JSON fixture -> property list equal to the committed one byte for byte,
# back to JSON with the same types, a failure exit for broken input, and (when python3 is
# installed) plistlib reading the written file with integers, reals and bools apart.
set -eu
tool="$1"
here="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --to-plist "$here/fixture/settings.json" "$work/out.plist"
cmp "$work/out.plist" "$here/fixture/settings.plist"

"$tool" --to-json "$work/out.plist" > "$work/back.json"
test "$(wc -l < "$work/back.json")" -eq 1
"$tool" --to-plist "$work/back.json" "$work/again.plist"
cmp "$work/again.plist" "$here/fixture/settings.plist"

printf 'not a plist' > "$work/bad.plist"
if "$tool" --to-json "$work/bad.plist" > /dev/null 2>&1; then echo "broken input accepted"; exit 1; fi
if "$tool" --to-json "$work/missing.plist" > /dev/null 2>&1; then echo "missing input accepted"; exit 1; fi

if command -v python3 > /dev/null 2>&1; then
    python3 - "$work/out.plist" <<'PY'
import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
assert type(d["version"]) is int and type(d["count"]) is int, d
assert type(d["fader"]) is float and type(d["whole"]) is float and d["whole"] == 20000.0, d
assert d["on"] is True and d["off"] is False, d
assert d["name"] == "Caf\u00e9 & <Bar> ^", d["name"]
assert d["list"] == [1, 2.5, "x", []] and type(d["list"][0]) is int, d["list"]
assert type(d["hpfSc"]["src"]) is int and d["nothing"] == {}, d
PY
fi
echo "plistconv ok"
