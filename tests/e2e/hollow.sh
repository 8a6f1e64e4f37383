#!/usr/bin/env bash
# The Hollow Hill by real input: a new party starts its game beside Old Wendel, the
# hill's hermit (a test-only village script sends it to (4, 4) of the hill), talks
# to him ('t', Left), asks who he is and takes his letter, and says farewell. The
# save holds no letter before the talk and one after it. Then the letter is read in
# the inventory (i, r on each entry down the backpack until the letter screen opens;
# the game's screen log names it). Screenshots of the talk and of the letter are left
# in the build folder (e2e-hollow-talk.png, e2e-hollow-letter.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_starting_with "$tmp/game" "\
        levGotoLevel(3, IntVector2.new(4, 4))"
saved="$tmp/game/Saved"

window_hash() { screen_hash 0 0 "$W" "$H"; }
# Whether the party's save holds an item of the base "Letter" (its id, as saved).
save_has_letter() {
    python3 - "$saved/Savegame.g0" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
sys.exit(0 if struct.pack("<I", zlib.crc32(b"Letter")) in data else 1)
PY
}
save_now() {
    save_by_ctrl_s "$1"
    # A save rewrites only the levels that changed, so the hill is told by the screen log.
    [[ "$(grep '^party: ' "$tmp/err" | tail -n1)" == "party: level 3 "* ]] ||
        { cat "$tmp/err"; fail "the party is not in the hill ($1)"; }
    [[ -e "$saved/Saved3.g0" ]] || { cat "$tmp/err"; fail "the save holds no state of the hill ($1)"; }
}

top_screen() { grep '^screen: ' "$tmp/err" | tail -n1 | cut -d' ' -f2-; }
export DRAV_LOG_SCREENS=1
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Hillfolk"
press Escape
save_now before
save_has_letter && fail "the party carries a letter before meeting Wendel"

hill="$(window_hash)"
press t
press Left
changes_from "$hill" window_hash || { cat "$tmp/err"; fail "talking to Old Wendel opened no conversation"; }
talk="$(window_hash)"
screenshot "$build/e2e-hollow-talk.png"
press Return  # "Who are you, grandfather?"
changes_from "$talk" window_hash || fail "the first answer did not lead on"
press Down
press Return  # "Farewell, Wendel."
wait_top_screen "screen: MainView" || { cat "$tmp/err"; fail "the farewell did not lead back to the hill"; }
grep -q "failed" "$tmp/err" && { cat "$tmp/err"; fail "a script failed in the hill"; }
save_now after
save_has_letter || fail "Old Wendel's letter is not in the party's save"

# --- Reading the letter ----------------------------------------------------------------
press_to_screen i
read_it=0
for _ in $(seq 24); do
    # r opens the letter, or a box that says the row is not a thing to read: the
    # screen log tells which, however long the machine takes to show it.
    log_mark
    xdotool key r
    log_wait '^screen: (ReadLetter|MessageBox)$' 10 || { cat "$tmp/err"; fail "r on a row of the backpack showed nothing"; }
    if [[ "$log_line" == "screen: ReadLetter" ]]; then read_it=1; break; fi
    sleep 0.1
    press_to_screen Return  # the box closes, the inventory is back
    press Down
done
[[ $read_it -eq 1 ]] || { cat "$tmp/err"; fail "reading down the backpack never opened the letter screen"; }
screenshot "$build/e2e-hollow-letter.png"
press space   # the letter closes
press Escape  # and the inventory
grep -q "failed" "$tmp/err" && { cat "$tmp/err"; fail "a script failed in the hill"; }

press ctrl+q
press y
sleep 1
quit_by_mouse
echo "met Old Wendel in the Hollow Hill, took his letter and read it"
