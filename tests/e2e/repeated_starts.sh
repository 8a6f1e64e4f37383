#!/usr/bin/env bash
# Start-up never fails by itself: the game is started 30 times in a row (the count
# is DRAV_REPEATED_STARTS when set) and every start must reach the main menu and
# end with status 0 when its window is closed. Meant to be run while the machine is
# busy (a parallel build, say). It takes minutes, so it runs only when asked for:
#   DRAV_E2E_REPEATED_STARTS=1 ctest -R e2e_repeated_starts
# Arguments: build dir, source dir.
set -euo pipefail
if [[ -z "${DRAV_E2E_REPEATED_STARTS:-}" ]]; then
    echo "skipped: set DRAV_E2E_REPEATED_STARTS=1 to run"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
starts="${DRAV_REPEATED_STARTS:-30}"
for i in $(seq "$starts"); do
    start_game_to_menu "$tmp/game/dravimoor"
    window="$(find_dravimoor_window)"
    [[ -n "$window" ]] || fail "start $i: no window"
    "$build/tools/drav_xclose" "$window"
    for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then fail "start $i: the close did not end the program"; fi
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    [[ $status -eq 0 ]] || { cat "$tmp/out" "$tmp/err"; fail "start $i: exit status $status"; }
    if grep -q "trying once more" "$tmp/err"; then echo "start $i: $(grep "trying once more" "$tmp/err")"; fi
    echo "start $i: menu reached"
done
echo "OK: $starts starts"
