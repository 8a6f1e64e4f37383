#!/usr/bin/env bash
# Start-up never fails by itself: the game is started several times in a row and every
# start must reach the main menu and end with status 0 when its window is closed. The
# test run does 3 starts; a soak, best while the machine is busy (a parallel build,
# say), asks for more:
#   DRAV_REPEATED_STARTS=30 ctest --test-dir build-test -R e2e_repeated_starts
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
starts="${DRAV_REPEATED_STARTS:-3}"
[[ "$starts" =~ ^[1-9][0-9]*$ ]] || fail "DRAV_REPEATED_STARTS must be a count of starts, not '$starts'"
for i in $(seq "$starts"); do
    start_game_to_menu "$tmp/game/dravimoor"
    # The first frame is reported as it is swapped; the window may be mapped a moment
    # later on a busy machine.
    window=""
    for _ in $(seq "$(bound 100)"); do
        window="$(find_dravimoor_window)"
        [[ -z "$window" ]] || break
        sleep 0.1
    done
    [[ -n "$window" ]] || { xwininfo -root -children; fail "start $i: no window titled Dravimoor within $(bound 10) s of the first frame"; }
    "$build/tools/drav_xclose" "$window"
    for _ in $(seq "$(bound 100)"); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then fail "start $i: the close did not end the program"; fi
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    [[ $status -eq 0 ]] || ! sanitizer_tracer_crashed "$tmp/err" || status=0
    [[ $status -eq 0 ]] || { cat "$tmp/out" "$tmp/err"; fail "start $i: exit status $status"; }
    if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then cat "$tmp/err"; fail "start $i: sanitizer report"; fi
    if grep -q "trying once more" "$tmp/err"; then echo "start $i: $(grep "trying once more" "$tmp/err")"; fi
    echo "start $i: menu reached"
done
echo "OK: $starts starts"
