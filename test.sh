#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test through CTest (extra arguments go to ctest, e.g. -R test_world or -L gl).
# Each test program is one CTest entry that runs its tests in a random order.
# Tests that open a window run under an Xvfb started here on a free display; the
# end-to-end scripts each start their own, so they run side by side with the rest.
# The fuzz targets run here over their seed inputs, cut short and changed byte by
# byte (CTest entries fuzz_inputs_<name>), in this same build. Real fuzzing needs a
# clang build of its own: fuzz.sh, or a full run (no arguments) with
# DRAV_FUZZ_SECONDS set, which then runs every target that long.
# DRAV_JOBS limits the parallel build, test and fuzz jobs (default: all cores).
# DRAV_TIME_FACTOR (a whole number, default 3) scales every test's time limit and the
# end-to-end scripts' bounds on their waits: the configure step below reads it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/setup.sh test
build=build-test
jobs="${DRAV_JOBS:-$(nproc)}"
# -O1 with line tables only (-g1): the sanitizers' stacks still name file and line,
# and the build costs about half of -O2 with full debug information (the sanitizer
# build is most of a run's time on CI's two cores).
opt="-O1 -g1 -DNDEBUG"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$opt" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt" \
    -DDRAV_SANITIZE=ON -DDRAV_TESTS=ON -DDRAV_BENCH=ON
cmake --build "$build" -j "$jobs"

export SDL_AUDIODRIVER=dummy
# The leak checker is on: each test program and each game the end-to-end scripts run
# reads tests/lsan.supp, which suppresses only what the graphics driver, X and SDL keep
# for themselves (tests/e2e/keep_loaded.c says how the scripts keep that nameable).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb_pid=""
xvfb_dir="$(mktemp -d)"
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$xvfb_dir"
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number to the given descriptor.
# -noreset: by default the server resets when its last client leaves, and a window
# test that connects at that moment fails to make its window.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$xvfb_dir/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$xvfb_dir/display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$xvfb_dir/log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$xvfb_dir/display")"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
fuzz_seconds="${DRAV_FUZZ_SECONDS:-0}"
if [[ $# -eq 0 && "$fuzz_seconds" != 0 ]]; then
    DRAV_JOBS="$jobs" ./fuzz.sh "$fuzz_seconds"
fi
