#!/usr/bin/env bash
# Ship passage by real input: a new party stands on the pier of Buglurji (a test-only
# village script sends it there with 5000 gold as the game begins), talks to harbour
# master Oswin ('t', Left), asks for passage, picks Fort Glomwon on the chart (Right)
# and sails (Return); there it talks to harbour master Tamsin and sails back by the
# mouse (a click frames Buglurji on the chart, a second click sails). Each landing is saved with Ctrl+S: the save must hold the harbour's
# level state. Screenshots are left in the build folder (e2e-ship-chart.png,
# e2e-ship-glomwon.png, e2e-ship-back.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the party starts its game on the pier of Buglurji with a full purse.
make_game_starting_with "$tmp/game" "\
        ptySetMoney(5000)
        levGotoLevel(4, IntVector2.new(38, 21))"
saved="$tmp/game/Saved"

shot() { screenshot "$build/e2e-ship-$1.png"; }
window_hash() { screen_hash 0 0 "$W" "$H"; }
# Ctrl+S writes the game and the state of the level the party is on.
saved_on() {
    save_by_ctrl_s "$2 on level $1" "Saved$1.g0"
}
# Talks to the harbour master west of the party and asks for passage.
ask_for_passage() {
    press t
    log_mark
    xdotool key Left
    log_wait '^screen: Conversation$' 30 || { cat "$tmp/err"; fail "no conversation with the harbour master ($1)"; }
    sleep 0.2
    log_mark
    xdotool key Return  # "We want passage on a ship."
    log_wait '^screen: Travel$' 30 || { cat "$tmp/err"; fail "asking for passage showed no chart ($1)"; }
    sleep 0.5  # the chart's first frame
}
# Sails from the chart: the party must land on level $1.
wait_landing() {
    log_wait "^party: level $1 " 60 || { cat "$tmp/err"; fail "the ship did not land on level $1"; }
    wait_top_screen "screen: MainView" || { cat "$tmp/err"; fail "no map after the landing on level $1"; }
}

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Sailors"
press Escape
saved_on 4 "the pier of Buglurji"

# --- Buglurji -> Fort Glomwon ----------------------------------------------------------------
ask_for_passage "Buglurji"
chart="$(window_hash)"
shot chart
press Right   # Fort Glomwon, 200 gold
changes_from "$chart" window_hash || fail "the chart's highlight did not move"
log_mark
xdotool key Return
wait_landing 34
press space   # the landing's messages, if they wait
saved_on 34 "after sailing to Fort Glomwon"
shot glomwon

# --- and back, by the mouse -------------------------------------------------------------------
# Buglurji's spot, (451, 141) to (521, 164) on the 1024 x 640 chart, which the screen
# draws the window's height high and centred.
read -r bx by < <(awk -v w="$W" -v h="$H" 'BEGIN { s = h / 640; printf "%d %d\n", (w - 1024 * s) / 2 + 486 * s, 152 * s }')
ask_for_passage "Fort Glomwon"
chart="$(window_hash)"
xdotool mousemove --window "$window" "$bx" "$by" click 1   # frames Buglurji
changes_from "$chart" window_hash || fail "a click on Buglurji did not frame it"
log_mark
xdotool click 1   # and sails there
wait_landing 4
press space
saved_on 4 "after sailing back to Buglurji"
shot back

game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported while sailing"; }
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "sailed from Buglurji to Fort Glomwon and back"
