# Shared by scripts/run, scripts/test and scripts/stress-test: package installation,
# the build and the test stages.
# shellcheck shell=bash

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZANTU_BUILD_DIR:-$repo_root/build}"
jobs="${ZANTU_JOBS:-$(nproc)}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: installing packages needs root or sudo: $*" >&2
        return 1
    fi
}

# Installs whatever of scripts/packages.txt is missing (nothing when all are there).
install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$repo_root/scripts/packages.txt")
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build [targets...]: a Release build in $build_dir.
configure_and_build() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" -j "$jobs" ${1:+--target "$@"}
}

# start_xvfb: a virtual X server on a display of its own (sets DISPLAY, XAUTHORITY and
# xvfb_pid; stop_xvfb ends it). Xvfb picks a free display number itself and writes it to
# the pipe once it takes clients, so servers started side by side never race for a number
# and nothing waits a guessed time. The server takes only clients that hold its cookie: a
# program started elsewhere without a DISPLAY falls back to display 0, and must not open
# its windows among a test's and take their focus when this server happens to be 0.
start_xvfb() {
    local pipe number="" cookie
    pipe=$(mktemp -u) && mkfifo "$pipe" || return 1
    xvfb_auth=$(mktemp) && cookie=$(mcookie) || { rm -f "$pipe"; return 1; }
    # The server takes every cookie of its file whatever display it names; the client's
    # entry names the number once it is known.
    xauth -q -f "$xvfb_auth" add :65000 . "$cookie" || { rm -f "$pipe" "$xvfb_auth"; return 1; }
    Xvfb -displayfd 3 -auth "$xvfb_auth" -screen 0 1920x1080x24 -nolisten tcp 3>"$pipe" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 60 number <"$pipe" || true
    rm -f "$pipe"
    if [ -z "$number" ] || ! xauth -q -f "$xvfb_auth" add ":$number" . "$cookie"; then
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$number" XAUTHORITY="$xvfb_auth"
}

stop_xvfb() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    xvfb_pid=""
    [ -z "${xvfb_auth:-}" ] || rm -f "$xvfb_auth"
    xvfb_auth=""
}

# run_test_stages LOG [CTEST_ARGS...]: every test of $build_dir: all but the GUI tests in
# parallel under one virtual X server, then the GUI tests (run_gui_tests). CTEST_ARGS (a -R
# filter, say) go to both. The output goes to LOG too; the status is 0 when every test passed.
run_test_stages() {
    local log="$1"
    shift
    (
        set +e
        cd "$build_dir" || exit 1
        # shellcheck disable=SC2016
        ZANTU_CTEST_JOBS="$jobs" sh "$repo_root/tests/support/own-display" sh -c \
            'ctest -j "$ZANTU_CTEST_JOBS" -LE gui --output-on-failure --timeout 600 "$@"' \
            sh "$@" 2>&1 | tee "$log"
        a=${PIPESTATUS[0]}
        run_gui_tests "$@" 2>&1 | tee -a "$log"
        b=${PIPESTATUS[0]}
        exit $((a | b))
    )
}

# run_gui_tests [CTEST_ARGS...] (from $build_dir): the tests labelled "gui", in $ZANTU_GUI_GROUPS
# (else $jobs, at most 8) groups side by side, each group one test at a time on a virtual X server of its
# own (a window takes the keyboard focus and the pointer of its own display only). The tests are
# cut into short batches, the longest first by each test's last time (gui-test-times.txt in the
# build folder, written here; without one a test of a GoogleTest binary, named Suite.test, counts
# a second, and any other, a script or tool that starts programs of its own, half a minute, so
# the long ones of a fresh build start first); each group takes the next
# batch when it is done with one, so the groups end close together. Prints each group's output
# after it, then one summary line for them all, as ctest words it. Tests marked RUN_SERIAL run
# after the groups, one at a time, with nothing beside them.
run_gui_tests() {
    local work status=0 total groups g batches
    # The batches name their tests by number, and ctest takes numbers given with a name or
    # label filter as numbers among the filtered tests: the batches get the other arguments.
    local rest=() args=("$@")
    for ((g = 0; g < ${#args[@]}; g++)); do
        case "${args[$g]}" in
            -R | -E | -L | -LE | --tests-regex | --exclude-regex | --label-regex | --label-exclude) g=$((g + 1)) ;;
            *) rest+=("${args[$g]}") ;;
        esac
    done
    work=$(mktemp -d)
    ctest -N -L gui "$@" | sed -n -E 's/^ *Test +#([0-9]+): (.*)$/\1 \2/p' >"$work/tests"
    total=$(wc -l <"$work/tests")
    if [ "$total" -eq 0 ]; then
        rm -rf "$work"
        return 0
    fi
    # Tests marked RUN_SERIAL run after the groups, alone.
    # shellcheck disable=SC2016
    ctest --show-only=json-v1 -L gui "$@" | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    if any(p["name"] == "RUN_SERIAL" and p["value"] for p in t.get("properties", [])):
        print(t["name"])' >"$work/serial-names"
    awk -v dir="$work" 'BEGIN { while ((getline name < (dir "/serial-names")) > 0) serial[name] = 1 }
        ($2 in serial) { print $1 > (dir "/serial"); next } { print }' "$work/tests" >"$work/pooled"
    # At most eight by default: each display draws OpenGL in software on threads of its own, so
    # more displays side by side only take time from each other (and from the windows' timers).
    groups="${ZANTU_GUI_GROUPS:-$((jobs < 8 ? jobs : 8))}"
    # A batch holds up to 20 tests and about a sixth of a group's share of the time (a test
    # longer than that is a batch of its own); each batch costs one start of ctest.
    awk -v times=gui-test-times.txt '
        BEGIN { while ((getline line < times) > 0) { split(line, f, " "); known[f[1]] = f[2] } }
        { print (($2 in known) ? known[$2] : (index($2, ".") ? 1 : 30)), $1 }' "$work/pooled" | sort -k1,1gr -k2,2n |
        awk -v groups="$groups" -v dir="$work" '
        { cost[NR] = $1; number[NR] = $2; sum += $1 }
        END { if (NR == 0) exit
              target = sum / (groups * 6); n = 0; load = 0; count = 0
              for (i = 1; i <= NR; i++) {
                  if (count > 0 && (count >= 20 || load + cost[i] > target)) { n++; load = 0; count = 0 }
                  list[n] = list[n] (count ? "," : "") number[i]; load += cost[i]; count++ }
              for (b = 0; b <= n; b++) print list[b] > (dir "/batch" b) }'
    batches=$(find "$work" -name 'batch*' | wc -l)
    [ "$batches" -ge "$groups" ] || groups=$batches
    echo 0 >"$work/next"
    echo "GUI tests: $total in $batches batches, $groups groups side by side, each on a display of its own"
    local pids=()
    for ((g = 0; g < groups; g++)); do
        (
            xvfb_pid=""
            if ! start_xvfb; then
                echo "error: the X server of GUI group $g did not start"
                exit 1
            fi
            rc=0
            while :; do
                # shellcheck disable=SC2016
                n=$(flock "$work/next" sh -c 'n=$(cat "$1"); echo $((n + 1)) >"$1"; echo "$n"' sh "$work/next")
                [ -e "$work/batch$n" ] || break
                ctest -I "0,0,0,$(cat "$work/batch$n")" --output-on-failure --timeout 600 "${rest[@]}" || rc=1
            done
            stop_xvfb
            exit "$rc"
        ) >"$work/out$g" 2>&1 &
        pids+=("$!")
    done
    for g in "${!pids[@]}"; do
        wait "${pids[$g]}" || status=1
    done
    if [ -s "$work/serial" ]; then
        (
            xvfb_pid=""
            if ! start_xvfb; then
                echo "error: the X server of the GUI tests run alone did not start"
                exit 1
            fi
            ctest -I "0,0,0,$(paste -sd, "$work/serial")" --output-on-failure --timeout 600 "${rest[@]}"
            rc=$?
            stop_xvfb
            exit "$rc"
        ) >"$work/out-serial" 2>&1 || status=1
    fi
    local failed=0
    for out in "$work"/out*; do
        case "${out##*/out}" in
            -serial) echo "---- GUI tests run alone (display of their own)" ;;
            *) echo "---- GUI group ${out##*/out} (display of its own)" ;;
        esac
        grep -v -E '^[0-9]+% tests passed|^Total Test time' "$out"
        failed=$((failed + $(sed -n '/The following tests FAILED:/,/^Errors while running/p' "$out" | grep -c -E '^[[:space:]]+[0-9]+ - ' || true)))
    done
    # Each test's time, for the next run's batches (tests not run this time keep theirs).
    cat "$work"/out* | sed -n -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\1 \2/p' |
        awk -v times=gui-test-times.txt '
        BEGIN { while ((getline line < times) > 0) { split(line, f, " "); t[f[1]] = f[2] } }
        { t[$1] = $2 } END { for (n in t) print n, t[n] }' | sort >"$work/times" && mv "$work/times" gui-test-times.txt
    [ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
    echo "$((100 * (total - failed) / total))% tests passed, $failed tests failed out of $total (GUI, $groups displays)"
    rm -rf "$work"
    return "$status"
}
