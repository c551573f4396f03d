#!/bin/sh
# otaverify against manifests signed outside the program: a key made by
# openssl genpkey, payloads signed by openssl pkeyutl.
set -eu
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
openssl genpkey -algorithm ed25519 -out key.pem 2>/dev/null
pub=$(openssl pkey -in key.pem -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
base=https://updates.test

# manifest NAME VERSION SIZE [MIN]: writes NAME.json signed with key.pem
manifest() {
    python3 - "$1" "$2" "$3" "${4:-}" "$base" <<'PY'
import json, sys
name, version, size, minimum, base = sys.argv[1:6]
payload = {"product": "zantuaudio-release", "app": "zantumix-duvu", "platform": "linux-x86_64", "version": version,
           "file": {"name": "ZantuMix-%s.zip" % version, "url": "%s/v1/files/zantumix-duvu/linux-x86_64/%s/ZantuMix-%s.zip" % (base, version, version),
                    "sha256": "AB" * 32, "size": int(size)}}
if minimum:
    payload["min_supported"] = minimum
open(name + ".payload", "w").write(json.dumps(payload, indent=1))
PY
    openssl pkeyutl -sign -rawin -inkey key.pem -in "$1.payload" -out "$1.sig"
    python3 - "$1" <<'PY'
import base64, json, sys
name = sys.argv[1]
payload = open(name + ".payload").read()
signature = base64.b64encode(open(name + ".sig", "rb").read()).decode()
json.dump({"format": 1, "payload": payload, "signature": signature}, open(name + ".json", "w"))
PY
}

expect() {
    want="$1"; shift
    got=$("$tool" "$@") || true
    if [ "$got" != "$want" ]; then
        echo "otaverify $*: got '$got', wanted '$want'" >&2
        exit 1
    fi
}

manifest good 2.6.0 4096
expect "ok version=2.6.0 required=0 size=4096 sha256=$(printf 'ab%.0s' $(seq 32))" good.json --key "$pub" --base "$base"
manifest required 2.6.0 4096 3.0.0
expect "ok version=2.6.0 required=1 size=4096 sha256=$(printf 'ab%.0s' $(seq 32))" required.json --key "$pub" --base "$base"
expect "error: not newer" good.json --key "$pub" --base "$base" --running 2.6.0
expect "error: the file name or address is not one of ours" good.json --key "$pub" --base https://other.test
expect "error: not signed by the release key" good.json --base "$base"
manifest big 2.6.0 1610612737
expect "error: no usable size or SHA-256" big.json --key "$pub" --base "$base"

# A character above U+FFFF in the notes, the envelope written by json.dump both with its
# default \u escapes (a surrogate pair) and as raw UTF-8: the signature covers the
# unescaped bytes either way.
python3 - "$base" <<'PY'
import json, sys
base = sys.argv[1]
payload = {"product": "zantuaudio-release", "app": "zantumix-duvu", "platform": "linux-x86_64", "version": "2.6.0",
           "file": {"name": "ZantuMix-2.6.0.zip", "url": "%s/v1/files/zantumix-duvu/linux-x86_64/2.6.0/ZantuMix-2.6.0.zip" % base,
                    "sha256": "AB" * 32, "size": 4096},
           "notes": "New \U0001F3B5 sounds, caf\u00e9"}
open("wide.payload", "wb").write(json.dumps(payload, ensure_ascii=False).encode("utf-8"))
PY
openssl pkeyutl -sign -rawin -inkey key.pem -in wide.payload -out wide.sig
python3 - <<'PY'
import base64, json
payload = open("wide.payload", "rb").read().decode("utf-8")
signature = base64.b64encode(open("wide.sig", "rb").read()).decode()
envelope = {"format": 1, "payload": payload, "signature": signature}
json.dump(envelope, open("escaped.json", "w"))
open("raw.json", "wb").write(json.dumps(envelope, ensure_ascii=False).encode("utf-8"))
assert "\\ud83c\\udfb5" in open("escaped.json").read()
PY
for form in escaped raw; do
    expect "ok version=2.6.0 required=0 size=4096 sha256=$(printf 'ab%.0s' $(seq 32))" $form.json --key "$pub" --base "$base"
done

# The envelope is the whole file: a byte-order mark before it or text after it is refused,
# white space after it (as json.dump and editors leave) is not.
printf '\357\273\277' > bom.json && cat good.json >> bom.json
expect "error: not signed by the release key" bom.json --key "$pub" --base "$base"
{ cat good.json; printf ' trailing'; } > trailing.json
expect "error: not signed by the release key" trailing.json --key "$pub" --base "$base"
{ cat good.json; printf '\n\n'; } > spaced.json
expect "ok version=2.6.0 required=0 size=4096 sha256=$(printf 'ab%.0s' $(seq 32))" spaced.json --key "$pub" --base "$base"

# Every byte up to the read limit is the envelope: a NUL and whatever follows it refuse the
# file (with the reason on standard error); bytes past the limit are never read.
{ cat good.json; printf '\000'; cat required.json; } > nul.json
expect "error: not signed by the release key" nul.json --key "$pub" --base "$base"
"$tool" nul.json --key "$pub" --base "$base" 2>&1 >/dev/null | grep -q "NUL byte at offset $(wc -c < good.json)" \
    || { echo "otaverify must name the NUL's offset" >&2; exit 1; }
python3 - <<'PY'
data = open("good.json", "rb").read()
open("long.json", "wb").write(data + b" " * (131072 - len(data)) + b"\0 past the limit")
m = data.decode()
assert '"format": 1,' in m
open("format01.json", "w").write(m.replace('"format": 1,', '"format": 01,', 1))
open("format1-0.json", "w").write(m.replace('"format": 1,', '"format": 1-0,', 1))
PY
expect "ok version=2.6.0 required=0 size=4096 sha256=$(printf 'ab%.0s' $(seq 32))" long.json --key "$pub" --base "$base"
for form in format01 format1-0; do
    expect "error: not signed by the release key" $form.json --key "$pub" --base "$base"
done

# A signed payload that names "version" twice: refused, whichever copy a reader would take.
python3 - <<'PY'
payload = open("good.payload").read()
assert payload.startswith("{")
open("twice.payload", "w").write('{"version": "2.7.0", ' + payload[1:].lstrip())
PY
openssl pkeyutl -sign -rawin -inkey key.pem -in twice.payload -out twice.sig
python3 - <<'PY'
import base64, json
json.dump({"format": 1, "payload": open("twice.payload").read(),
           "signature": base64.b64encode(open("twice.sig", "rb").read()).decode()}, open("twice.json", "w"))
PY
expect "error: not signed by the release key" twice.json --key "$pub" --base "$base"
"$tool" twice.json --key "$pub" --base "$base" 2>&1 >/dev/null | grep -q "names a key twice" \
    || { echo "otaverify must say the payload names a key twice" >&2; exit 1; }

# One changed payload byte after signing.
python3 - <<'PY'
import json
m = json.load(open("good.json"))
m["payload"] = m["payload"].replace("2.6.0", "2.6.1", 1)
json.dump(m, open("changed.json", "w"))
PY
expect "error: not signed by the release key" changed.json --key "$pub" --base "$base"
if "$tool" changed.json --key "$pub" --base "$base" >/dev/null; then
    echo "a refused manifest must exit with 1" >&2
    exit 1
fi
echo ok
