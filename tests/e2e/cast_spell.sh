#!/usr/bin/env bash
# Casting by real input: a new party whose first member is a priest (the class's
# Prayer bonus raised in an overlay so that the priest knows Heal Minor Wounds and
# never fails it) opens the spell chooser with 'm', picks the heal by its first
# letter, chooses it with Enter, answers "cast on whom?" with Enter and the message
# line shows the heal. A screenshot of the result is left in the build folder
# (e2e-cast-spell.png); the chooser is left there too (e2e-spell-chooser.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Priests pray far better in this world: every new priest knows the healing spell
# and casts it without fail.
make_game_with_class_skill_bonus "$tmp/game" Priest Prayer 250

# The map, the message line below it, and the whole window.
map_hash() { screen_hash 60 60 200 120; }
message_hash() { screen_hash 10 $((H - 175)) $((W * 57 / 100)) 60; }

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- A new party: the first member is a priest --------------------------------------
first_class_keys="Down Down Down Down"  # Fighter, Barbarian, Thief, Mage, then Priest
new_party "Chapel"

# A quiet turn, so the message line holds nothing from the arrival.
press 1
press space
press space
before_map="$(map_hash)"
before_message="$(message_hash)"

# --- The chooser ----------------------------------------------------------------------
press m
sleep 0.5
[[ "$(map_hash)" != "$before_map" ]] || fail "'m' did not open the spell chooser"
press h  # Heal Minor Wounds, by its first letter
screenshot "$build/e2e-spell-chooser.png"
press Return
sleep 0.5
[[ "$(map_hash)" == "$before_map" ]] || fail "the chooser did not close on Enter (a refusal?)"
asking="$(message_hash)"
[[ "$asking" != "$before_message" ]] || fail "no question whom to heal"

# --- The heal -------------------------------------------------------------------------
press Return  # the selected member, the priest
sleep 0.5
healed="$(message_hash)"
screenshot "$build/e2e-cast-spell.png"
[[ "$healed" != "$asking" ]] || fail "the message line did not change after the heal"
[[ "$healed" != "$before_message" ]] || fail "the heal left no message"

# A second cast the same way shows the same result on the same line.
press space
press m
press h
press Return
press Return
sleep 0.5
[[ "$(message_hash)" == "$healed" ]] || fail "a second heal did not show the same message"

press ctrl+q
press y
sleep 0.5
quit_by_mouse
