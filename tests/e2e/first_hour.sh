#!/usr/bin/env bash
# A new player's first hour, by real input: a new party goes down to the cellars,
# meets the giant rats of the first room and fights them by hand (each fighter steps
# towards the nearest rat and strikes it) until the group is gone: every rat killed,
# or the last ones run off the field and the level, and no new fight with them starts
# while the party walks the room. Then back up to the village, where the reeve's words
# give the errand's first step and the quest list (q) shows it; the party follows it
# down the steps north of the square. The screen log (DRAV_LOG_SCREENS=1) says which
# screen is on top, whose turn it is, where the rats stand and what is said. The game
# ends through its own menu, so that the leak checker runs at its exit.
# Screenshots are left in the build folder (e2e-first-hour-*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
export DRAV_LOG_SCREENS=1 DRAV_SEED=11

shot() { "$build/tools/drav_xshot" "$build/e2e-first-hour-$1.png" "$window"; }
die() { tail -n 40 "$tmp/err" >&2; shot failed; fail "$@"; }
top_screen() { grep '^screen: ' "$tmp/err" | tail -n1 | cut -d' ' -f2-; }
# Map steps and waits need a frame each.
walk() {
    local key="$1" n="${2:-1}"
    for _ in $(seq "$n"); do
        xdotool key "$key"
        sleep 0.25
    done
    sleep 0.2
    kill -0 "$game_pid" 2>/dev/null || die "the game ended while walking ($key)"
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Newcomers"
press Escape
[[ "$(top_screen)" == "MainView" ]] || die "not on the exploration screen after the new game: $(top_screen)"

# --- Into the first room of the cellars, where the rats come ---------------------------------
walk_into_first_cellar_room
log_mark
in_battle=0
for step in $(seq 30); do
    if [[ "$(top_screen)" == "BattleUI" ]]; then in_battle=1; break; fi
    # Across the room towards the rats' corner, then the rats are waited for: they
    # hunt whoever they see.
    if [[ $step -le 8 ]]; then walk Right; elif [[ $step -le 10 ]]; then walk Up; else walk space; fi
done
[[ "$(top_screen)" == "BattleUI" ]] && in_battle=1
[[ $in_battle -eq 1 ]] || die "the rats of the first room never came"
shot formation

# --- The fight, by hand ----------------------------------------------------------------------
# The turn waiting for a command: $ax $ay $active, and the nearest rat $ex $ey (by
# steps; empty when none is left on the field).
read_turn() {
    sleep 0.2  # the turn's lines are written together
    local turn
    turn="$(log_since | grep '^turn: ' | tail -n1)"
    read -r ax ay active <<<"${turn#turn: }"
    read -r ex ey < <(log_since | awk -v x="$ax" -v y="$ay" '
        function abs(v) { return v < 0 ? -v : v }
        /^turn: / { best = ""; bd = -1 }
        /^enemy: / { dx = abs($2 - x); dy = abs($3 - y); d = dx > dy ? dx : dy
                     if (bd < 0 || d < bd) { bd = d; best = $2 " " $3 } }
        END { print best }')
}
sign() { if [[ $1 -gt 0 ]]; then echo 1; elif [[ $1 -lt 0 ]]; then echo -1; else echo 0; fi; }
# The keypad key of a one-cell step (dx, dy): it steps, or strikes what stands there.
step_key() {
    case "$1 $2" in
        "-1 -1") echo KP_Home ;; "0 -1") echo Up ;; "1 -1") echo KP_Prior ;;
        "-1 0") echo Left ;; "1 0") echo Right ;;
        "-1 1") echo KP_End ;; "0 1") echo Down ;; "1 1") echo KP_Next ;;
    esac
}

log_mark
press Return  # the formation stands; the fight begins
fight_start=$SECONDS
over=0
turns=0
while true; do
    log_wait '^(turn: |screen: (MainView|GameOver)$)' 60 || die "neither a turn nor the battle's end within 60 s"
    [[ "$log_line" == turn:* ]] || { over=1; break; }
    read_turn
    # A minute of rounds by hand shows the fight is fightable; the party finishes it.
    [[ $((SECONDS - fight_start)) -lt 60 ]] || break
    log_mark
    turns=$((turns + 1))
    [[ $turns -eq 3 ]] && shot fight
    if [[ -z "$ex" ]]; then
        xdotool key space  # nobody left to go for: the turn ends
        continue
    fi
    key="$(step_key "$(sign $((ex - ax)))" "$(sign $((ey - ay)))")"
    xdotool key "$key"
    # A step taken shows as the same fighter's turn again. A blocked one says so and
    # is paid like a step; when the fighter still has moves it would only walk into
    # the same friend again, so it waits for the rats instead.
    if log_wait '^(turn: |screen: (MainView|GameOver)$|battle: .* cannot step there)' 30 &&
        [[ "$log_line" == battle:* ]]; then
        log_wait '^(turn: |screen: (MainView|GameOver)$)' 60 || die "neither a turn nor the battle's end after a blocked step"
        read -r _ _ next <<<"${log_line#turn: }"
        if [[ "$log_line" == turn:* && "$next" == "$active" ]]; then
            log_mark
            xdotool key space
        fi
    fi
done
if [[ $over -eq 0 ]]; then
    # The rest of the fight is the party's own (q, yes, offensively).
    press q
    press y
    press o
    log_wait '^screen: (MainView|GameOver)$' 120 || die "the battle did not end"
fi
shot after-fight
[[ "$(top_screen)" == "MainView" ]] || die "the party did not come through the rats' fight: $(top_screen)"
grep '^battle: ' "$tmp/err" | tail -n 12
last_word="$(grep '^battle: ' "$tmp/err" | tail -n1)"
echo "the fight ended with: $last_word"
# The end names what happened: all beaten, or the last ones ran (never "beaten" then).
if [[ "$last_word" == "battle: The last enemies flee from the field."* ]]; then
    log_wait '^message: The survivors run for their lives and are gone for good' 10 ||
        die "the rats ran, yet nothing says that they are gone"
elif [[ "$last_word" != "battle: Victory! The enemies are beaten." ]]; then
    die "the fight against the rats ended without a word of how: $last_word"
fi
if grep -q '^battle: .*shouts' "$tmp/err"; then die "a rat spoke: $(grep '^battle: .*shouts' "$tmp/err" | head -n1)"; fi

# --- The rats do not come back: the party crosses the room and waits -------------------------
log_mark
walk Right 4
walk space 6
walk Left 4
log_since | grep -q '^screen: BattleUI' && die "a new fight began in the rats' room after their group was gone"
shot room-quiet

# --- Back up to the village and to the reeve -------------------------------------------------
# Into the room's north-west corner (24, 4) by its walls, then down the passage to the
# stairs up at (23, 23).
walk Up 10
walk Left 20
walk Down 8       # (24, 12)
walk Left         # (23, 12), the open door
walk Down 11      # (23, 23), the stairs up
log_mark
press E
log_wait '^message: ' 10 || true
walk Down 14      # from (36, 11) to (36, 25)
walk Left 2       # (34, 25), beside the reeve
log_mark
press t
press Left
wait_top_screen "screen: Conversation" ||
    { shot no-talk; die "talking to the reeve opened no conversation: $(top_screen)"; }
press Return      # "Is there any work for us here?"
press Return      # "We will go."
shot reeve
log_since | grep -q '^talk: .*old cellars' || die "the reeve never spoke of the old cellars"
log_since | grep -q '^talk: .*steps down are just north of the square' || die "the reeve gave no way to the cellars"
press Down
press Return      # "We are on our way."
log_wait '^screen: MainView$' 10 || die "the conversation did not end"

# --- The quest list shows the errand's first step, and the party follows it ------------------
log_mark
press_to_screen q
shot quests
log_wait "^quest: The reeve's errand: .*steps north of the square into the old cellars" 10 ||
    die "the quest list does not show the errand's first step"
press Escape
log_wait '^screen: MainView$' 10 || die "the quest list did not close"
walk Right 2      # (36, 25)
walk Up 14        # (36, 11), the steps down the reeve named
press E
walk Down
log_mark
walk Up           # back onto the stairs, which lead up: the cellars
shot cellars-again
log_wait '^message: Stairs lead up' 10 || die "the steps the reeve named did not lead down into the cellars"
grep -q "AddressSanitizer\|runtime error" "$tmp/err" && { cat "$tmp/err"; fail "a sanitizer report"; }
echo "first hour played: the rats are gone and the errand is under way"
leave_game_and_quit
exit 0
