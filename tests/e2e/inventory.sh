#!/usr/bin/env bash
# The inventory by real input: a new party's first member opens the inventory (i),
# drops an item (d), finds it on the ground page (,) and picks it up again (Enter);
# the party goes down to the cellars, opens the chest of the first room (o, Up), steps
# onto it and takes what it holds (p, Enter, Enter); the weapon found there is dragged
# with the mouse onto the right hand, and the statistics screen (x) shows the weapon
# and what it gives (a reference picture); a meal is eaten (e) and the backpack shows
# that meal gone (a reference picture). The inventory sorts by kind (config.json), so
# the rows come in a known order; DRAV_SEED fixes the party and the loot. The compared
# pictures are left in the build folder (e2e-ref-*.png), and with DRAV_E2E_SHOTS=1
# screenshots of the other steps (e2e-inventory*.png, e2e-chest*.png, e2e-stats-*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
saved="$tmp/game/Saved"
printf '{ "Inventory": { "SortType": 1 } }\n' >"$saved/config.json"

shot() { screenshot "$build/e2e-$1.png"; }
# The inventory's item list and the statistics screen's rows (the layout's places).
list_hash() { screen_hash "$list_x" 76 "$list_w" 200; }
# The page's title in the top left corner (the member's name, or the ground's title).
title_hash() { screen_hash 0 0 "$list_x" 45; }
stats_hash() { screen_hash 10 48 $((W - 20)) $((H - 120)); }

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
# A fixed seed: the chest's loot repeats. Left to chance, it was now and then a short
# sword, the first member's own starting weapon, and wielding one over the other
# changes nothing the script can see.
export DRAV_SEED=7
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
list_x=$((W * 42 / 100 + 20))
list_w=$((W - list_x - 20))

# --- A new party, as in new_game.sh -----------------------------------------------------
new_party "Pedlars"

# --- Drop an item and pick it up from the ground page ----------------------------------------
press_to_screen i
inventory_screen="$log_line"
sleep 0.5
step_shot inventory
backpack="$(list_hash)"
press d
changes_from "$backpack" list_hash || fail "dropping left the backpack as it was"
dropped="$(list_hash)"
page="$(title_hash)"
press comma
# The ground page's list may look as the backpack's did (a second item of the same
# kind, selected): its title tells the pages apart, and taking the item back below
# shows that it lay there.
changes_from "$page" title_hash || fail "comma did not open the ground page"
step_shot inventory-ground
press Return
press period
becomes "$backpack" list_hash || { shot inventory-after-pickup; fail "the item picked up again is not back in the backpack"; }
press Escape

# --- Down to the cellars and into the first room's chest -----------------------------------
walk_into_first_cellar_room
repeat 8 Left     # (16, 9); the door of the west room asks
press Left
press y
repeat 10 Left    # (6, 9)
repeat 2 Up       # (6, 7), below the chest
press o
press Up          # the chest opens
press Up          # onto the open chest
step_shot chest
log_mark
press p           # what it holds: the ground page of the chest
log_wait '^screen: ' 10 || true  # (its first frame; a key before it would be dropped)
sleep 0.1
step_shot chest-contents
press Return
press Return
press Escape

# --- Wield the weapon found there by dragging it onto the right hand -----------------------
press_to_screen x
stats_screen="$log_line"
sleep 0.5
before="$(stats_hash)"
step_shot stats-before
press Escape
press i
wait_top_screen "$inventory_screen" || fail "i did not open the inventory"
step_shot inventory-with-loot
# The weapon, first of the sorted list, onto the right hand. A drag whose press comes
# before the screen takes the mouse leaves the list as it was; it is made again, but
# only after a long wait: a second drag made while a loaded machine still redraws the
# first one's drop grabs the next row, and the screen takes no key while it is held.
drag_first_item_to_hand() {
    xdotool mousemove --window "$window" $((list_x + 60)) 85
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6; do
        xdotool mousemove --window "$window" $((list_x + 60 - step * (list_x - 90) / 6)) $((85 + step * 58 / 6))
        sleep 0.15
    done
    sleep 0.3
    xdotool mouseup 1
}
[[ "$(list_hash)" != "$backpack" ]] || fail "the chest's weapon did not come into the backpack"
with_loot="$(list_hash)"
wielded=0
for _ in 1 2 3; do
    drag_first_item_to_hand
    for _ in $(seq "$(bound 40)"); do
        if [[ "$(list_hash)" != "$with_loot" ]]; then wielded=1; break; fi
        sleep 0.2
    done
    [[ $wielded -eq 0 ]] || break
done
[[ $wielded -eq 1 ]] || { shot inventory-wielded; fail "dragging the weapon onto the right hand left the backpack as it was"; }
sleep 0.5
step_shot inventory-wielded
press_for_screen "$stats_screen" x || fail "x did not open the statistics"
changes_from "$before" stats_hash || { shot stats-after; fail "the statistics screen shows no change after wielding the weapon"; }
# The weapon in the right hand and the attack it gives, as the rules have them for this
# member (the seed fixes the party and the chest's loot).
check_reference stats-wielded
press Escape

# --- Eat a meal --------------------------------------------------------------------------------
press i
wait_top_screen "$inventory_screen" || fail "i did not open the inventory"
meals="$(list_hash)"
press Down        # the first meal: weapons come before food
press e
sleep 0.5
press i
wait_top_screen "$inventory_screen" || fail "i did not open the inventory after the meal"
changes_from "$meals" list_hash || { shot inventory-after-meal; fail "eating left the backpack as it was"; }
# The meal that was eaten is gone from the list and nothing else is.
check_reference inventory-after-meal
press Escape

if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then cat "$tmp/err"; fail "sanitizer report"; fi
press ctrl+q
press y
sleep 0.5
quit_by_mouse
echo "OK"
