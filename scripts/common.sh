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

# run_test_stages LOG [CTEST_ARGS...]: every test of $build_dir under a virtual X server of
# its own: all but the GUI tests in parallel, then the GUI tests one at a time (their windows
# share the display and would take the keyboard focus from each other). CTEST_ARGS (a -R
# filter, say) go to both. The output goes to LOG too; the status is ctest's.
run_test_stages() {
    local log="$1"
    shift
    (
        cd "$build_dir" || exit 1
        ZANTU_CTEST_JOBS="$jobs" xvfb-run -a -s "-screen 0 1920x1080x24" sh -c \
            'ctest -j "$ZANTU_CTEST_JOBS" -LE gui --output-on-failure --timeout 600 "$@"; a=$?; ctest -L gui --output-on-failure --timeout 600 "$@"; b=$?; exit $((a | b))' \
            sh "$@" 2>&1 | tee "$log"
        exit "${PIPESTATUS[0]}"
    )
}
