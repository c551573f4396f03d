#!/bin/sh
# The whole program under an X server, in a temporary home whose settings point
# the update checks at a local HTTPS server (update_server.py, a certificate
# made here) that serves a newer release manifest signed by a key the program
# does not know: the automatic check asks for the manifest, falls back to the
# web manifest, never asks for the archive, and nothing is staged or stored.
# Usage: update_under_x.sh PROGRAM SERVER_SCRIPT (run with DISPLAY set).
set -u
program="$1"
server_script="$2"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
server=""
stop_all() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$root"
}
trap stop_all EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$XDG_DATA_HOME/ZantuMixDuvu" "$root/www" "$root/keys"
: > "$XDG_DATA_HOME/ZantuMixDuvu/donation_shown"
: > "$XDG_DATA_HOME/ZantuMixDuvu/startup_sound_off"

# The server and its certificate.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$root/keys/key.pem" -out "$root/keys/cert.pem" 2>/dev/null || fail "no certificate"
export SSL_CERT_FILE="$root/keys/cert.pem"
python3 "$server_script" "$root/keys/cert.pem" "$root/keys/key.pem" "$root/www" "$root/requests.txt" > "$root/port.txt" &
server=$!
for i in $(seq 1 100); do [ -s "$root/port.txt" ] && break; sleep 0.1; done
port=$(head -n 1 "$root/port.txt")
[ -n "$port" ] || fail "the server did not start"
base="https://127.0.0.1:$port"

# A newer release, signed by a key made here.
openssl genpkey -algorithm ed25519 -out "$root/keys/release.pem" 2>/dev/null
manifest="$root/www/v1/zantumix-duvu/linux-x86_64/stable/latest.json"
mkdir -p "$(dirname "$manifest")" "$root/www/v1/files/zantumix-duvu/linux-x86_64/9.0.0"
echo archive > "$root/www/v1/files/zantumix-duvu/linux-x86_64/9.0.0/ZantuMix-9.0.0.zip"
python3 - "$base" > "$root/payload.txt" <<'PY'
import json, sys
base = sys.argv[1]
print(json.dumps({"product": "zantuaudio-release", "app": "zantumix-duvu", "platform": "linux-x86_64", "version": "9.0.0",
                  "file": {"name": "ZantuMix-9.0.0.zip", "url": base + "/v1/files/zantumix-duvu/linux-x86_64/9.0.0/ZantuMix-9.0.0.zip",
                           "sha256": "ab" * 32, "size": 8}}), end="")
PY
openssl pkeyutl -sign -rawin -inkey "$root/keys/release.pem" -in "$root/payload.txt" -out "$root/payload.sig"
python3 - "$root" > "$manifest" <<'PY'
import base64, json, sys
root = sys.argv[1]
print(json.dumps({"format": 1, "payload": open(root + "/payload.txt").read(),
                  "signature": base64.b64encode(open(root + "/payload.sig", "rb").read()).decode()}))
PY

printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
settings="$XDG_CONFIG_HOME/ZantuMixDuvu/Zantu Mix Duvu.settings"
mkdir -p "$XDG_CONFIG_HOME/ZantuMixDuvu"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="updateServer" val="%s"/>\n  <VALUE name="updateWebSite" val="%s"/>\n</PROPERTIES>\n' \
    "$base" "$base" > "$settings"

program_dir=$(dirname "$(readlink -f "$program")")
listing_before=$(ls -la --time-style=full-iso "$program_dir")

sh "$private_home" run "$program" > "$root/program.log" 2>&1 &
pid=$!
# The automatic check runs 10 s after the window is built; a loaded machine may take longer.
for i in $(seq 1 300); do
    grep -q "^/zantu/update" "$root/requests.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.2
done
grep -q "^/v1/zantumix-duvu/linux-x86_64/stable/latest.json" "$root/requests.txt" 2>/dev/null || fail "the manifest was never asked for"
grep -q "^/zantu/update" "$root/requests.txt" || fail "the check did not fall back to the web manifest"
sleep 1
grep -q "^/v1/files/" "$root/requests.txt" && fail "the archive was fetched"
[ -e "$XDG_DATA_HOME/ZantuMix/Updates/Duvu" ] && fail "something was written to the update folder"
grep -q 'name="updateFound"' "$settings" && fail "the refused release was remembered"

kill -TERM "$pid"
for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
wait "$pid" 2>/dev/null
pid=""
[ "$(ls -la --time-style=full-iso "$program_dir")" = "$listing_before" ] || fail "the program's folder changed"
ls -a "$(dirname "$program_dir")" | grep -q "^\.$(basename "$program_dir")\.update-" && fail "an update was staged"
echo "ok: $(wc -l < "$root/requests.txt") requests, no archive"
