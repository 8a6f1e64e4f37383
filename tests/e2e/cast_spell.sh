#!/usr/bin/env bash
# Casting by real input: a new party whose first member is a priest (the class's
# Prayer bonus raised in an overlay so that the priest knows Heal Minor Wounds and
# never fails it), hurt as the game begins (a test-only village script), opens the
# spell chooser with 'm', picks the heal by its first letter, chooses it with Enter,
# answers "cast on whom?" with Enter, and the priest gains what the heal gives: 15 to
# 19 hit points for each level of the spell (up to the maximum), by the hit points the
# exploration screen states in the screen log; the message line names the healed
# member. A second cast heals again. Screenshots are left in the build folder
# (e2e-spell-chooser.png, e2e-cast-spell.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Priests pray far better in this world: every new priest knows the healing spell
# and casts it without fail. The priest starts the game hurt, so that a heal shows.
make_game_with_class_skill_bonus "$tmp/game" Priest Prayer 250
make_game_starting_with "$tmp/game" "\
        local blow = Damage.new()
        blow.bashing = 45
        ptyApplyDamage(0, blow)"

export DRAV_LOG_SCREENS=1
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- A new party: the first member is a priest --------------------------------------
first_class_keys="Down Down Down Down"  # Fighter, Barbarian, Thief, Mage, then Priest
new_party "Chapel"
press 1
press space
wait_top_screen "screen: MainView" || fail "not on the exploration screen: $(top_screen_line)"

# Casts the heal on the priest and requires its gain: the spell's level is the one the
# chooser offers first (its last level, 1 for a new priest), read back from the log's
# hit points as a range: gain in [15 L, 19 L] or the maximum reached.
heal_priest() {
    local before max now gain
    read -r before max < <(member_hp 0)
    [[ -n "$before" ]] || fail "the screen log states no hit points for the priest"
    (( before < max )) || fail "the priest is not hurt ($before of $max hit points): nothing to heal"
    log_mark
    xdotool key m
    log_wait '^screen: ' 30 || fail "'m' opened nothing"
    [[ "$log_line" == "screen: SelectSpell" ]] || fail "'m' opened $log_line, not the spell chooser"
    sleep 0.3
    press h  # Heal Minor Wounds, by its first letter
    screenshot "$build/e2e-spell-chooser.png"
    log_mark
    xdotool key Return
    log_wait '^screen: ' 30 || fail "the chooser did not close on Enter"
    [[ "$log_line" == "screen: MainView" ]] || fail "Enter on the heal opened $log_line"
    log_wait '^message: ' 30 || fail "no question whom to heal"
    [[ "$log_line" != *"fails"* && "$log_line" != *"not enough"* ]] || fail "the heal was refused: $log_line"
    log_mark
    xdotool key Return  # the selected member, the priest
    log_wait '^message: .* is being healed' 30 || { log_since >&2; fail "no message of the heal"; }
    [[ "$log_line" == "message: $1 is being healed."* ]] || fail "the heal went to someone else: $log_line"
    log_wait '^member: 0 hp ' 30 || fail "the priest's hit points did not change after the heal (still $before of $max)"
    read -r now _ <<<"${log_line#member: 0 hp }"
    gain=$((now - before))
    if (( now == max )); then
        (( gain >= 1 && gain <= 19 )) || fail "the heal gave $gain hit points ($before -> $now of $max)"
    else
        (( gain >= 15 && gain <= 19 )) || fail "Heal Minor Wounds gave $gain hit points, not 15 to 19 ($before -> $now of $max)"
    fi
    echo "healed: $before -> $now of $max"
}

heal_priest Aldo
screenshot "$build/e2e-cast-spell.png"
press space
heal_priest Aldo

press ctrl+q
press y
sleep 0.5
quit_by_mouse
