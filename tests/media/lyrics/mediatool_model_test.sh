#!/bin/sh
# mediatool model against model_server.py: a run killed mid-download leaves at
# most a ".part" and no model; the next run deletes it and puts the checked
# model in place; a wrong digest prints its error with exit status 2.
# Usage: mediatool_model_test.sh MEDIATOOL
set -u
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$dir"' EXIT
size=300000
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1 || { echo "openssl failed"; exit 1; }
python3 "$here/model_server.py" "$dir/cert.pem" "$dir/key.pem" $size >"$dir/port" &
server=$!
for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
port=$(head -1 "$dir/port")
[ -n "$port" ] || { echo "server did not start"; exit 1; }
digest=$(python3 -c "import hashlib,sys; n=int(sys.argv[1]); print(hashlib.sha256(bytes((i*7+3)%251 for i in range(n))).hexdigest())" $size)

"$tool" model --base "https://127.0.0.1:$port/slow/" --size $size --sha256 "$digest" --into "$dir/Models" --ca "$dir/cert.pem" >/dev/null &
tool_pid=$!
sleep 0.4
kill -9 $tool_pid 2>/dev/null
wait $tool_pid 2>/dev/null
[ ! -e "$dir/Models/ggml-base.bin" ] || { echo "a killed run left a model"; exit 1; }
left=$(ls "$dir/Models" 2>/dev/null | grep -v '^ggml-base.bin.part$')
[ -z "$left" ] || { echo "a killed run left: $left"; exit 1; }

out=$("$tool" model --base "https://127.0.0.1:$port/wrong/" --size $size --sha256 "$digest" --into "$dir/Models" --ca "$dir/cert.pem")
status=$?
[ $status -eq 2 ] && [ "$out" = "error: The speech model failed its check (SHA-256)." ] || { echo "wrong digest: $status $out"; exit 1; }

out=$("$tool" model --base "https://127.0.0.1:$port/ok/" --size $size --sha256 "$digest" --into "$dir/Models" --ca "$dir/cert.pem")
[ "$out" = "model: $dir/Models/ggml-base.bin" ] || { echo "download: $out"; exit 1; }
[ ! -e "$dir/Models/ggml-base.bin.part" ] || { echo "the .part stayed"; exit 1; }
[ "$(stat -c %s "$dir/Models/ggml-base.bin")" -eq $size ] || { echo "wrong size"; exit 1; }
echo "mediatool model: ok"
