#!/usr/bin/env bash
# Items in a battle, by real input: a new party whose first member (Aldo) arrives in
# the village wounded and carrying a potion of heal minor wounds walks at the rats of
# the first cellar room until the battle screen opens. At Aldo's turn he opens his
# inventory ('i'), picks the potion's row and drinks it ('D'): his hit points, as the
# battle's screen log gives them at the turn before and the turn after, rise. At the
# next member's turn that member drops the first item of its backpack ('d'), turns to
# the ground page (','), picks the item up again (Enter) and turns back (','): the
# screen log's inventory lines show the item on the ground and then back in the
# backpack. The game then ends from the battle through its own menu, so that the leak
# checker runs at its exit. Screenshots are left in the build folder
# (e2e-battle-items*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# A test-only village script: on the first visit Aldo (slot 0, the active member)
# takes a blow and is given the potion.
make_game_starting_with "$tmp/game" '
        local blow = Damage.new()
        blow.bashing = 30
        ptyApplyDamage(0, blow)
        ptyAddToInventory("Potion of heal minor wounds", "Potion of heal minor wounds", 0)'

shot() { "$build/tools/drav_xshot" "$build/e2e-battle-items-$1.png" "$window"; }
die() { tail -n 40 "$tmp/err" >&2; shot failed; fail "$@"; }
top_screen() { grep '^screen: ' "$tmp/err" | tail -n1 | cut -d' ' -f2-; }
# The hit points a "hp:" line after the mark gives the named member (the last one).
hp_of() { log_since | awk -v n="$1" '$1 == "hp:" && $4 == n { hp = $2 } END { print hp }'; }
# Waits for the next turn that waits for a command; sets $active. Returns 1 when the
# battle is over.
next_turn() {
    log_wait '^(turn: |screen: (MainView|GameOver)$)' 60 || die "neither a turn nor the battle's end within 60 s"
    [[ "$log_line" == turn:* ]] || return 1
    sleep 0.3  # the turn's lines (view, turn, enemies, hit points) are written together
    read -r _ _ active <<<"${log_line#turn: }"
}
# Waits for an inventory line after the mark that starts with the page's name; leaves
# its rows, one per line, in $tmp/rows.
inventory_page() {
    log_wait "^inventory: $1( \\||\$)" 20 || die "the inventory did not show the page '$1'"
    sed -e 's/^inventory: [^|]*//' -e 's/^| //' <<<"$log_line" | sed 's/ | /\n/g' | sed '/^$/d' >"$tmp/rows"
}

export DRAV_LOG_SCREENS=1
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Potters"
press Escape
[[ "$(top_screen)" == "MainView" ]] || die "not on the exploration screen after the new game: $(top_screen)"

# --- Down to the cellars, at the rats ------------------------------------------------------------
walk_into_first_cellar_room
walk_at_the_rats || die "no battle screen after walking at the cellar's rats"

log_mark
press Return  # the formation stands; the fight begins

# --- Aldo drinks the potion ----------------------------------------------------------------------
drank=0
deadline=$((SECONDS + $(bound 120)))
while [[ $SECONDS -lt $deadline && $drank -eq 0 ]]; do
    next_turn || die "the battle ended before Aldo's turn"
    if [[ "$active" != "Aldo" ]]; then
        log_mark
        press space
        continue
    fi
    read -r before max < <(log_since | awk '$1 == "hp:" && $4 == "Aldo" { h = $2 " " $3 } END { print h }')
    [[ -n "$before" && "$before" -lt "$max" ]] || die "Aldo is not wounded at his turn: ${before:-?}/${max:-?}"
    log_mark
    press i
    inventory_page Aldo
    row="$(grep -n -i 'heal minor wounds' "$tmp/rows" | head -n1 | cut -d: -f1)"
    [[ -n "$row" ]] || die "no potion row in Aldo's backpack: $(tr '\n' ',' <"$tmp/rows")"
    press Home
    [[ $row -le 1 ]] || repeat $((row - 1)) Down
    shot inventory
    log_mark
    press D
    log_wait '^screen: BattleUI$' 20 || die "the inventory did not close after drinking"
    drank=1
done
[[ $drank -eq 1 ]] || die "Aldo never had a turn"
# The next turn that waits for a command gives everyone's hit points after the drink.
next_turn || die "the battle ended right after the drink"
after="$(hp_of Aldo)"
echo "Aldo's hit points: $before before the potion, $after after (of $max)"
shot after-drink
[[ -n "$after" && "$after" -gt "$before" ]] || die "Aldo's hit points did not rise: $before, then ${after:-?}"

# --- The next member drops an item and picks it up from the ground page ----------------------------
picked=0
deadline=$((SECONDS + $(bound 120)))
while [[ $SECONDS -lt $deadline && $picked -eq 0 ]]; do
    if [[ "$active" == "Aldo" ]]; then
        log_mark
        press space
        next_turn || die "the battle ended before another member's turn"
        continue
    fi
    member="$active"
    log_mark
    press i
    inventory_page "$member"
    item="$(head -n1 "$tmp/rows")"
    [[ -n "$item" ]] || die "$member carries nothing to drop"
    item="${item#(*) }"  # one of a row of several goes: the ground shows its plain name
    press Home
    log_mark
    press d
    press comma
    inventory_page ground
    grep -qxF "$item" "$tmp/rows" || die "the ground page does not list the dropped $item: $(tr '\n' ',' <"$tmp/rows")"
    shot ground
    log_mark
    press Return
    log_wait '^(inventory: ground( \||$)|box: There are no moves left for that\.)' 20 ||
        die "Enter on the ground page gave neither the page nor a refusal"
    if [[ "$log_line" == box:* ]]; then
        # The drop took the member's last move, and taking needs one: a right refusal.
        # Close it and the inventory, and try again with the next member.
        log_mark
        press Return
        press Escape
        if log_wait '^turn: ' 3; then
            sleep 0.3
            read -r _ _ active <<<"${log_line#turn: }"
        else
            log_mark
            press space
            next_turn || die "the battle ended before another member's turn"
        fi
        continue
    fi
    inventory_page ground
    grep -qxF "$item" "$tmp/rows" && die "$item is still on the ground after Enter"
    log_mark
    press comma
    inventory_page "$member"
    grep -qF "$item" "$tmp/rows" || die "$item is not back in $member's backpack: $(tr '\n' ',' <"$tmp/rows")"
    shot picked-up
    press Escape
    picked=1
done
[[ $picked -eq 1 ]] || die "no other member had a turn"
echo "$member dropped $item and picked it up again from the ground page"
grep -q "AddressSanitizer\|runtime error" "$tmp/err" && { cat "$tmp/err"; fail "a sanitizer report during the battle"; }
# Still in the battle: its own quit question leads back to the menu.
leave_game_and_quit
exit 0
