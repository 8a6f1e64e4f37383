#!/usr/bin/env bash
# An arena fight by real input: a new party stands before Hrodna, the arena master of
# Buglurji (a test-only village script sends it there as the game begins), talks to
# her ('t', Up), asks who fights today and sends its selected member into the ring.
# The battle screen opens with that one fighter; Return begins the fight and the
# computer fights it ('q', 'y', 'o'). The day's gladiator is a weakling in this test
# (an overlay of its creature), so the fight is one the party wins: it must end in
# victory, Hrodna must speak again and pay her purse for a first win (100 gold, by the
# gold the exploration screen states in the screen log). The game must report no
# error. Screenshots are left in the build folder (e2e-arena-talk.png,
# e2e-arena-ring.png, e2e-arena-after.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the party starts its game in the arena of Buglurji, before its master.
# The gladiator fights with bare hands, clumsy and frail.
mkdir -p "$tmp/overlay/Configs/EntityDefs"
python3 - "$src/content/Configs/EntityDefs/Humanoids.json" "$tmp/overlay/Configs/EntityDefs/Humanoids.json" <<'PY'
import json, sys
defs = json.load(open(sys.argv[1]))
def find(node):
    if isinstance(node, dict):
        if node.get("Id") == "Gladiator":
            return node
        node = list(node.values())
    if isinstance(node, list):
        for child in node:
            found = find(child)
            if found:
                return found
gladiator = find(defs)
gladiator["Attributes"] = {name: 1 for name in gladiator["Attributes"]}
gladiator["Inventory"] = {}
gladiator["Skills"] = {}
gladiator["Level"] = 1
json.dump(defs, open(sys.argv[2], "w"), indent=1)
PY
make_game_starting_with "$tmp/game" "\
        levGotoLevel(4, IntVector2.new(10, 7))"

shot() { screenshot "$build/e2e-arena-$1.png"; }
export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Gladiators"
press Escape
wait_party_at "4 10 7"
gold_before="$(party_state)"
gold_before="${gold_before##* }"

# --- Hrodna names the day's gladiator -----------------------------------------------------------
log_mark
press t
press Up
log_wait '^screen: Conversation$' 10 || { cat "$tmp/err"; fail "no conversation with the arena master"; }
sleep 0.3
press Return  # "Who fights today?"
sleep 0.3
shot talk
game_report | grep -q "failed" && { cat "$tmp/err"; fail "the arena master's script failed"; }
log_mark
press Return  # "Our fighter is ready."
log_wait '^screen: BattleUI$' 10 || { cat "$tmp/err"; fail "no arena battle after accepting the fight"; }
sleep 0.5
shot ring
log_mark
press Return  # the fight begins
computer_fights o
# The fight is over when the battle screen gives way to the exploration screen (or to
# the end of the game); after a win Hrodna speaks again. (A screenshot cannot tell it
# reliably: its colours change as the fight goes on.)
log_wait '^screen: (MainView|GameOver)' 120 || { shot after; cat "$tmp/err"; fail "the arena fight did not end"; }
echo "the fight ended; on top: ${log_line#screen: }"
log_since | grep -q '^battle: Victory' || { log_since | grep '^battle: ' | tail -n 20; fail "the party's fighter did not win against a weakling"; }
log_wait '^screen: Conversation$' 10 || { cat "$tmp/err"; fail "no words from the arena master after a won fight"; }
echo "won, and the arena master speaks"
sleep 0.5
shot after
game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported during the arena fight"; }
press Escape
wait_top_screen "screen: MainView" || fail "the arena master's words did not close: $(top_screen_line)"
for _ in $(seq "$(bound 50)"); do
    [[ "$(party_state)" != *" $((gold_before + 100))" ]] || break
    sleep 0.2
done
[[ "$(party_state)" == *" $((gold_before + 100))" ]] || fail "the first win's purse of 100 gold was not paid: $gold_before gold before, now $(party_state)"
echo "the purse was paid: $gold_before -> $((gold_before + 100)) gold"
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "an arena fight was fought to its end"
