#!/usr/bin/env bash
# Start-up benchmark: the time from process start to the first frame of the main
# menu, and the peak memory (VmHWM) a second after it, for the real program and for
# an empty SDL2 window with an OpenGL 3.3 core context (drav_emptywindow), measured
# in the same run on the same private Xvfb display, alternating the two.
#
#   bench/startup.sh [build dir] [runs]
#
# Defaults: build-bench (a Release build made there when missing), 7 runs each.
# DRAV_BENCH_BUILD=0 takes the folder's programs as they are (a copy kept for
# comparison: dravimoor, data/*.dat and tools/drav_emptywindow).
# Prints every run and the medians. The game quits through its menu each time and
# must exit with status 0. To see where the time goes, run the game with
# DRAV_TRACE_STARTUP=1: it prints when each start-up step ends (ns since the epoch).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$src/build-bench}"
runs="${2:-7}"
if [[ "${DRAV_BENCH_BUILD:-1}" != 0 ]]; then
    if [[ ! -f "$build/build.ninja" ]]; then
        cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAV_TESTS=OFF >/dev/null
    fi
    cmake --build "$build" -j "${DRAV_JOBS:-4}" --target dravimoor drav_emptywindow packs >/dev/null
fi
build="$(cd "$build" && pwd)"

tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
[[ -s "$tmp/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_AUDIODRIVER=dummy

# The game in a folder of its own, so no settings file of a developer counts.
mkdir -p "$tmp/game/data" "$tmp/game/Saved"
cp "$build/dravimoor" "$tmp/game/"
cp "$build/data/"*.dat "$tmp/game/data/"

# Runs one program until its first frame; prints "<microseconds> <peak KiB>".
measure() {
    local kind="$1" program="$2" marker="$3"
    local start pid first=""
    start=$(date +%s%N)
    DRAV_REPORT_FIRST_FRAME=1 "$program" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    for _ in $(seq 600); do
        first="$(sed -n "s/^$marker at //p" "$tmp/err" | head -n1)"
        [[ -n "$first" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    if [[ -z "$first" ]]; then
        cat "$tmp/out" "$tmp/err" >&2
        kill "$pid" 2>/dev/null || true
        if grep -q "The main menu is not part of this build yet" "$tmp/err"; then
            fail "$kind: this build has no main menu to time yet"
        fi
        fail "$kind: no first frame"
    fi
    sleep 1
    local peak
    peak="$(awk '/^VmHWM:/{print $2}' "/proc/$pid/status")"
    if [[ "$kind" == game ]]; then
        local window
        window="$(xdotool search --onlyvisible --name '^Dravimoor$' | head -n1)"
        xdotool windowfocus --sync "$window"
        xdotool key --delay 80 Up Return  # entry 0 -> 5, quit
    else
        kill -TERM "$pid"
    fi
    local status=0
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fail "$kind did not end"; fi
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "$kind exited with status $status"
    echo "$(( (first - start) / 1000 )) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }

: >"$tmp/empty.txt"
: >"$tmp/game.txt"
printf '%-6s %-12s %14s %12s\n' run program "first frame" "peak memory"
for i in $(seq "$runs"); do
    read -r us kib < <(measure empty "$build/tools/drav_emptywindow" "First frame")
    echo "$us $kib" >>"$tmp/empty.txt"
    printf '%-6s %-12s %11.1f ms %8d KiB\n' "$i" "empty window" "$(awk -v v="$us" 'BEGIN{print v/1000}')" "$kib"
    read -r us kib < <(measure game "$tmp/game/dravimoor" "First menu frame")
    echo "$us $kib" >>"$tmp/game.txt"
    printf '%-6s %-12s %11.1f ms %8d KiB\n' "$i" "dravimoor" "$(awk -v v="$us" 'BEGIN{print v/1000}')" "$kib"
done
e_us=$(cut -d' ' -f1 "$tmp/empty.txt" | median)
e_kib=$(cut -d' ' -f2 "$tmp/empty.txt" | median)
g_us=$(cut -d' ' -f1 "$tmp/game.txt" | median)
g_kib=$(cut -d' ' -f2 "$tmp/game.txt" | median)
echo
printf 'median  empty window: %.1f ms to the first frame, %d KiB peak\n' "$(awk -v v="$e_us" 'BEGIN{print v/1000}')" "$e_kib"
printf 'median  dravimoor:    %.1f ms to the first menu frame, %d KiB peak\n' "$(awk -v v="$g_us" 'BEGIN{print v/1000}')" "$g_kib"
# Each shared library is loaded and relocated before main: a count that grows is time.
printf 'libraries loaded before main: dravimoor %d, empty window %d\n' \
    "$(ldd "$build/dravimoor" | wc -l)" "$(ldd "$build/tools/drav_emptywindow" | wc -l)"
printf 'ratio   time %.2f x, memory %.2f x (goal for time: at most 1.3 x)\n' \
    "$(awk -v a="$g_us" -v b="$e_us" 'BEGIN{print a/b}')" "$(awk -v a="$g_kib" -v b="$e_kib" 'BEGIN{print a/b}')"
