#!/usr/bin/env bash
# The reeve's errand played by real input, from the village to the game cleared,
# with a fixed seed (DRAV_SEED) so every roll, stock and fight repeats:
#   the reeve asks (his map shows the cellar steps) and gives a scroll of Light,
#   Varro offers his swords, Osric sells a torch; down in the dark cellars the
#   scroll is read from the inventory (i, r) and its light shows, the goblins are
#   beaten (the computer fights for the party); saved and continued from the main
#   menu; up the watchtower, past its crows onto the battlement; out into the vale,
#   where the bandits by the south road are beaten; saved and continued again; back
#   to the reeve, who pays and shows where the road to the harbour begins; down it
#   to the old pier and into Buglurji, where Brisa the tally clerk names the buyer,
#   a win in Hrodna's ring pays the fare, and harbour master Oswin sells provisions
#   and sails the party to Dukhada; saved and continued once more; north to the
#   Drowned Chapel, where the warden's men and his sorcerer (whose darts the run
#   reports) are beaten and the bell rings in the game-cleared screen.
# At each step the quest list (q) must show a new status and Ctrl+S must write the
# step into the save. The game must end with status 0. A failure leaves a screenshot
# in the build folder (e2e-quest-*.png); with DRAV_E2E_SHOTS=1 every step leaves one.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"
started=$SECONDS

make_game_with_packs "$tmp/game"
saved="$tmp/game/Saved"
# The seed fixes the rolls, but how many are drawn depends on frames and timing, so
# the road may still bring a random encounter: the screen log tells those apart.
export DRAV_SEED=7 DRAV_LOG_SCREENS=1

shot() { screenshot "$build/e2e-quest-$1.png"; }
# The quest list's text area, the top of the window (screens' headers) and the gold.
quests_hash() { screen_hash 30 56 900 200; }
top_hash() { screen_hash 0 0 "$W" 40; }
# The line of effects in the first member's panel (the light adds its letter).
member_effects_hash() { screen_hash 574 100 90 18; }

# Map steps need no more than a frame each: one xdotool for all of them (on a busy
# machine every process started costs more than the step's own pause).
walk() {
    local key="$1" n="${2:-1}" keys=() i
    for ((i = 0; i < n; i++)); do keys+=("$key"); done
    xdotool key --delay 200 "${keys[@]}"
    sleep 0.2
    kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the game ended while walking ($key)"; }
}
# Polls (at most $2 seconds, default 20, scaled) until a condition command succeeds.
wait_for() {
    local what="$1" limit t0=$SECONDS
    limit="$(bound "${2:-20}")"
    until "${@:3}"; do
        ((SECONDS - t0 < limit)) || { shot "stuck"; cat "$tmp/err"; fail "waited $limit s for $what"; }
        kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the game ended waiting for $what"; }
        sleep 0.2
    done
}
# The party is on the map with no other screen open: the screen log's top screen.
exploring() { [[ "$(top_screen_line)" == "screen: MainView" ]]; }
not_exploring() { ! exploring; }

# A battle that has begun: the party keeps its formation, the computer fights
# offensively for it, and the map comes back when the enemies are beaten.
fight() {
    local name="$1"
    log_mark
    press Return  # the fight begins
    step_shot "$name-battle"
    computer_fights o  # offensively
    wait_for "the end of the battle ($name)" 90 exploring
    sleep 0.3
}
# One map step that may meet a group, waited for by the screen log (the party's new
# cell or a new screen; at most 2 s, scaled, for a step a wall stops); then true when a
# battle (or another screen) has taken over. Steps sent on faster than a busy game
# takes them would run into a battle unseen and land on its formation. The caller's
# log mark is kept.
step_may_meet() {
    local mark=$log_from
    log_mark
    xdotool key "$1"
    log_wait '^(party: |screen: )' 2 || true
    sleep 0.3  # a group that steps up as the party does
    log_from=$mark
    not_exploring
}
# Walks until a battle begins (a step onto or next to the group starts it).
walk_into_battle() {
    local name="$1"
    shift
    local key mark=$log_from
    log_mark
    local start=$log_from
    log_from=$mark
    for key in "$@"; do
        if step_may_meet "$key"; then
            sleep 0.5
            fight "$name"
            return 0
        fi
    done
    # The last step's battle may still be opening.
    log_from=$start
    if log_wait '^screen: BattleUI$' 10; then
        log_from=$mark
        sleep 0.5
        fight "$name"
        return 0
    fi
    shot "$name-no-battle"
    fail "no battle at the $name"
}

# t and a direction: the first direction that opens a conversation.
talk_to() {
    local dir
    for dir in "$@"; do
        press t
        press "$dir"
        # A loaded machine can take a few seconds to open the talk.
        for _ in $(seq "$(bound 25)"); do
            if not_exploring; then
                sleep 0.3
                return 0
            fi
            sleep 0.2
        done
    done
    shot "no-talk"
    fail "nobody to talk to ($*)"
}

# Steps that may meet a group on the way: a battle that begins is fought.
walk_fighting() {
    local name="$1" key="$2" n="$3"
    for _ in $(seq "$n"); do
        if step_may_meet "$key"; then
            sleep 0.5
            fight "$name"
        fi
    done
}

# Steps on the vale, where the road may bring a random encounter ("You encounter ...
# (f)ight or (e)vade?" on the message line): it is fought, and the walk goes on. A
# place's text that waits for a key ("... (space)") is read on.
vale_walk() {
    local key="$1" n="$2"
    for _ in $(seq "$n"); do
        log_mark
        walk "$key"
        if log_has '^message: You encounter'; then
            press f
            sleep 0.5
            fight road
        elif log_has '^message: .*\(space\) *$'; then
            press space
        fi
    done
}
# Steps off the vale: a place's text that waits for a key is read on.
walk_reading() {
    local key="$1" n="${2:-1}"
    for _ in $(seq "$n"); do
        log_mark
        walk "$key"
        if log_has '^message: .*\(space\) *$'; then press space; fi
    done
}
# Members who rose a level: the message line waits for a key, and each one's skills
# screen spends its new points, one on each skill down the list (Down, Space), until
# Space closes it; no key follows that could reach the map. Done once nothing has
# waited for two seconds.
level_ups() {
    local quiet=0
    log_mark
    # The line that tells of them may already wait.
    if grep '^message: ' "$tmp/err" | tail -n1 | grep -q '(space) *$'; then xdotool key space; fi
    for _ in $(seq "$(bound 600)"); do
        ((quiet < 8)) || return 0
        sleep 0.25
        if [[ "$(top_screen_line)" == "screen: CharacterSkills" ]]; then
            log_mark
            xdotool key --delay 100 Down space
            quiet=0
        elif log_has '^message: .*\(space\) *$'; then
            log_mark
            xdotool key space
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
    done
    shot "level-ups"
    fail "the level-ups never ended"
}
# The bandits' leader leaves a letter when they are beaten.
bandits_beaten() { grep -q "bandits' leader carried a letter" "$tmp/err"; }

# The quest list must differ from the one seen at the last step.
last_quests=""
quest_step() {
    local step="$1"
    press q
    local now
    # Polled: on a loaded machine the list can take a moment to open.
    for _ in $(seq "$(bound 25)"); do
        now="$(quests_hash)"
        [[ "$now" == "$last_quests" ]] || break
        sleep 0.2
    done
    step_shot "step$step"
    [[ "$now" != "$last_quests" ]] || fail "the quest list did not change at step $step"
    last_quests="$now"
    press Escape
}
# Ctrl+S writes the save; it must hold the errand at the given step.
saved_step() {
    local step="$1"
    save_by_ctrl_s "step $step"
    python3 - "$saved/Savegame.g0" "$step" <<'PY' || fail "the save does not hold step $step of the errand"
import struct, sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if struct.pack("<ii", 200, int(sys.argv[2])) in data else 1)
PY
}
# Leaves to the main menu and continues the last save with the menu's own screens.
continue_saved() {
    press ctrl+q
    log_mark
    xdotool key y
    log_wait '^screen: MainMenu$' 30 || { cat "$tmp/err"; fail "leaving the game did not lead to the main menu"; }
    sleep 0.2
    # The menu's second row, Continue (which row is lit after a game depends on how
    # the game was begun), opens the saved-game chooser; Enter takes the last game.
    log_mark
    xdotool mousemove --window "$window" $((W / 2)) $((top + 46 + 23)) click 1
    log_wait '^screen: ' 30 || { cat "$tmp/err"; fail "Continue on the main menu opened nothing"; }
    sleep 0.2
    log_mark
    xdotool key Return
    log_wait '^screen: MainView$' 30 || { cat "$tmp/err"; fail "the chooser did not continue the last game"; }
    wait_for "the continued game" 20 exploring
    if grep -qi "cannot be loaded\|corrupt" "$tmp/err"; then cat "$tmp/err"; fail "the save did not load"; fi
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Seekers"
press q
last_quests="$(quests_hash)"
press Escape

# --- The reeve asks; his map shows the steps down ---------------------------------------------
walk Up 2
walk Left 2       # (34, 25), beside the reeve
talk_to Left
press Return      # "Is there any work for us here?"
press Return      # "We will go."
press Return      # "Where exactly are the steps?": the village map
step_shot "reeve-map"
press Escape
press Return      # "Thank you."
wait_for "the map after the reeve" 5 exploring
quest_step 1

# --- Down to the cellars, the goblins --------------------------------------------------------
walk Right 2
walk Up 14        # (36, 11), the steps down
press E
wait_for "the cellars" 10 exploring
# The reeve's scroll of Light, the last thing in the first member's backpack (End),
# is read (r) in the dark: the message line says so, and the member's panel shows
# the light among the effects.
effects_before="$(member_effects_hash)"
press i
press End
step_shot "light-scroll"
log_mark
press r
log_wait '^message: A soft light shines around ' 10 || { shot "no-light"; fail "reading the reeve's scroll made no light"; }
changes_from "$effects_before" member_effects_hash || { shot "no-light"; fail "the first member's panel shows no light"; }
step_shot "cellars-lit"
walk Down         # (23, 24)
walk Right 12     # (35, 24)
walk_into_battle goblins Up Up Up Up Up
quest_step 2
saved_step 2
continue_saved

step_shot "cellars-continued"
# Wherever the fight left the party, into the room's north-west corner (30, 16),
# then back to the stairs up (23, 23).
walk Up 9
walk Left 15
walk Down 8       # (30, 24)
walk Left 7
walk Up           # (23, 23)
press E
wait_for "the village" 10 exploring

# --- Varro offers his swords ---------------------------------------------------------------
walk Down 24      # (36, 35)
walk Right 2
walk Down 2       # through his door to (38, 37)
walk Left 3       # against his west wall: (36, 37)
walk Right
walk Down         # (37, 38), above Varro
talk_to Down
before="$(top_hash)"
press Return      # "Show us who is for hire."
sleep 0.5
changes_from "$before" top_hash || fail "Varro's broker screen did not open"
step_shot "mercenaries"
press Escape
wait_for "the map after Varro" 5 exploring

# --- Up the watchtower, past the crows, onto the battlement --------------------------------
walk Up
walk Right
walk Up 7         # (38, 30)
walk Left 17      # (21, 30), before the stone house's door
# The door asks to be opened unless it still stands open; either way the party ends
# against the house's south wall (21, 36), two steps below the stairs.
walk Down
press y
walk Down 6
walk Up 2         # (21, 34)
press E
wait_for "the watchtower" 10 exploring
walk Up
press space       # the view from the tower room waits for a key
# Straight up through the door (21, 28) onto the battlement (21, 27), fighting the
# crows if they come.
walk_fighting crows Up 6
press space       # the sight from the battlement waits to be read
sleep 0.3
step_shot "battlement"
quest_step 3

# --- Out into the vale, the bandits by the south road -------------------------------------
# Down through the room (the crows may come now), against its south wall (21, 40),
# and back up to the stairs down (21, 34).
walk_fighting crows Down 7
walk_fighting crows Down 8
walk Up 6
press E
wait_for "the village again" 10 exploring
# Out of the stone house (its door may ask again); the fence north of it stops the
# party at (21, 29) either way.
walk Up 3
press y
walk Up 3
walk Left 18      # against the west wall: (5, 29)
walk Up 5         # (5, 24)
walk Left 5       # (0, 24)
walk Left         # off the map: leave the village?
press y
wait_for "the vale" 10 exploring
vale_walk Down 11 # (20, 26), on the south road
vale_walk Right 9 # (29, 26), next to the bandits
# On the vale a group beside the party is met on one step in five: step to and fro
# beside them until they are, and fight (f). A fight that brings no letter was a
# random encounter on the road.
for i in $(seq 40); do
    bandits_beaten && break
    press f
    if not_exploring; then
        sleep 0.5
        fight bandits
        continue
    fi
    if ((i % 2)); then vale_walk Up 1; else vale_walk Down 1; fi
done
bandits_beaten || { shot "bandits-not-met"; fail "the bandits were never beaten"; }
# The errand so far makes every member rise to the second level.
step_shot "level-up"
level_ups
grep -q '^message: .* level 2' "$tmp/err" || { shot "no-level-up"; fail "nobody rose to level 2 at the bandits"; }
quest_step 4
saved_step 4
continue_saved

# --- Back to the reeve: off the vale's north edge onto the square ---------------------------
vale_walk Up 27   # off the map: leave the vale?
press y
wait_for "the square" 10 exploring
walk Up 2
walk Left 2       # (34, 25), beside the reeve
talk_to Left
step_shot "reeve-letter"
press Return      # "Where does the west road begin?": the vale map
step_shot "west-road"
press Escape
press Return      # "Thank you."
wait_for "the map after the reeve's reward" 5 exploring
quest_step 5
saved_step 5

# --- Down the west road to the pier, the coast road into Buglurji ---------------------------
walk Up           # (34, 24), the road west
walk Left 34      # (0, 24)
walk Left         # off the map: leave the village?
press y
wait_for "the vale" 10 exploring
vale_walk Down 14 # (20, 29), above the bend where the west road begins
# Beside the road rather than on it: harbour master Lune stands just below its end.
vale_walk Left 15 # (5, 29)
vale_walk Down 1  # (5, 30), on the pier
vale_walk Left 2  # (3, 30), its end
press E
wait_for "Buglurji" 10 exploring
step_shot buglurji

# --- Brisa the tally clerk names the buyer --------------------------------------------------
walk_reading Right 29  # (30, 14), where the road turns down to the pier
grep -q "counting house" "$tmp/err" || { shot "no-hint"; fail "the harbour did not point to the counting house"; }
walk_reading Down 6    # (30, 20)
walk_reading Left 2    # (28, 20), before the counting house's door
walk Left              # the door asks to be opened
press y
walk_reading Left 5    # through the door to (23, 20), beside the clerk
talk_to Left
step_shot clerk
press Return      # "Where is the arena?"
press Return      # "Thank you."
wait_for "the map after the clerk" 5 exploring
quest_step 6

# --- A win in Hrodna's ring pays the fare -----------------------------------------------------
walk_reading Right 5   # (28, 20), out of the door
walk_reading Up 6      # (28, 14)
walk_reading Left 18   # (10, 14), below the arena's gate
walk_reading Up 7      # (10, 7), before Hrodna
# The selected member fights alone; after a loss the next one tries.
for fighter in 1 2 3 4; do
    press "$fighter"
    talk_to Up
    press Return  # "Who fights today?"
    log_mark
    press Return  # "Our fighter is ready."
    log_wait '^screen: BattleUI$' 15 || { shot "no-ring"; fail "no arena fight"; }
    # The map shows for a moment between her words and the ring: only the map after
    # the battle screen is the fight's end.
    log_mark
    sleep 0.5
    step_shot ring
    press Return  # the fight begins
    computer_fights o
    log_wait '^screen: MainView$' 120 || { shot "ring-stuck"; fail "the arena fight did not end"; }
    # A win brings Hrodna's words on the next turn; a loss leaves the party on the map.
    won=0
    if log_wait '^screen: Conversation$' 10; then won=1; break; fi
done
[[ $won -eq 1 ]] || fail "four fighters lost in the ring"
sleep 0.3
step_shot arena-won
press Down
press Return      # "We sail for Dukhada."
wait_for "the map after the arena" 5 exploring
level_ups  # the win's experience may raise a member who fought much
quest_step 7

# --- Oswin's stores and his ship to Dukhada -----------------------------------------------------
walk_reading Down 7    # (10, 14), out of the ring
walk_reading Right 20  # (30, 14)
walk_reading Down 8    # (30, 22), on the pier
walk_reading Right 8   # (38, 22)
walk_reading Up        # (38, 21), where the ships land, beside Oswin
talk_to Left
log_mark
press Down
press Return      # "What do you sell?"
log_wait '^screen: Inventory$' 10 || { shot "no-stores"; fail "Oswin's stores did not open"; }
step_shot stores
log_mark
press Return      # buy the first of his wares
log_wait '^screen: MultiChoiceQuestionBox$' 10 || { shot "no-buy"; fail "buying from Oswin asked nothing"; }
log_mark
press y
log_wait '^screen: Inventory$' 10 || fail "the purchase did not come back to the stores"
step_shot bought
press Escape
wait_for "the map after the stores" 10 exploring
talk_to Left
log_mark
press Return      # "We want passage on a ship."
sleep 0.5
step_shot chart
press Left        # Dukhada, 800 gold
press Return
sleep 0.5
press space       # the landing's messages
wait_for "Dukhada" 10 exploring
quest_step 8
saved_step 8
continue_saved

# --- North to the Drowned Chapel, its warden's men and its bell ------------------------------------
walk_reading Up 31     # (21, 1)
walk_reading Left      # (20, 1), on the road
walk_reading Up        # (20, 0)
walk Up                # off the map: leave Dukhada?
press y
wait_for "the chapel" 10 exploring
walk_reading Up 2      # (20, 40), where the chapel's text waits
log_mark
walk_into_battle warden Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up
grep -q "Warden Corvin's men are beaten" "$tmp/err" || { shot "warden"; fail "the warden's men were not beaten"; }
# The warden's sorcerer casts at the party: its darts hit or miss, or a cast fails (the
# party's fighters know no spells, so any such line of the fight is his).
chapel_spells="$(log_since | grep -E '^battle: (The dart hits |The bolt (strikes |flies into nothing)|.* fails to cast the spell)' || true)"
# Should the party cut him down before his first turn, the run says so and goes on:
# the fight's order is not the errand's to fix.
if [[ -n "$chapel_spells" ]]; then
    echo "the warden's sorcerer: $(wc -l <<<"$chapel_spells") spell lines, the first: $(head -n1 <<<"$chapel_spells")"
else
    echo "NOTE: the warden's sorcerer cast no spell in this run; the fight's lines:"
    log_since | grep '^battle: ' | head -n 60
fi
level_ups  # near the third level now
quest_step 9
# Up the nave to the bell (20, 7): it rings, and the game-cleared screen tells the end.
log_mark
for _ in $(seq 14); do
    log_has '^screen: GameClear$' && break
    walk_reading Up
done
log_wait '^screen: GameClear$' 10 || { shot "no-end"; fail "the bell did not end the game"; }
sleep 1
step_shot game-cleared
repeat 6 space    # its pages, then the party wakes in the chapel's yard
wait_for "the chapel's yard" 20 exploring
step_shot yard

press ctrl+q
press y
sleep 0.5
quit_by_mouse
echo "OK: the errand played from the village to the game cleared in $((SECONDS - started)) s"
