#!/usr/bin/env bash
# A battle by real input, to its end: a new party whose first member (Aldo) is a mage
# goes down to the cellars and walks at the rats of the first room until the battle
# screen opens; it begins the fight (Enter); the mage casts the first spell of the
# chooser, a dart, at the nearest rat (m, Enter, the cursor keys, Enter) and the
# battle's messages show the rat hurt; another member walks by a mouse click; then
# the party fights on by itself ('q', 'y', 'o') until one side is gone and the
# exploration screen is back (or the game-over screen), and the game ends through its
# own menu (the leak checker runs at its exit). The game's screen log
# (DRAV_LOG_SCREENS=1) says which screen is on top, whose turn it is and where the
# rats stand. The first turn is compared with its reference picture (DRAV_SEED fixes
# the party, the rats and their places), left in the build folder
# (e2e-ref-battle-first-turn.png); with DRAV_E2E_SHOTS=1 the other steps leave
# screenshots there too (e2e-battle*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Mages of this world know just enough magic: every new mage knows one dart and one
# shield (Magic above 100, at most 150), and the dart comes first in the chooser.
make_game_with_class_skill_bonus "$tmp/game" Mage Magic 31
# A weakly skilled mage botches most darts, and a botch can stun it for turns. The
# mage's cudgel (handed out after the spells are learnt, so it adds no spell) lends
# enough Magic here that every dart flies.
python3 - "$src/content/Configs/Items.json" "$tmp/overlay/Configs/Items.json" <<'PY'
import json, sys
items = json.load(open(sys.argv[1]))
cudgel = next(b for b in items["BaseItemData"] if b.get("Name") == "Cudgel")
cudgel.setdefault("SkillBonus", {})["Magic"] = 100
json.dump(items, open(sys.argv[2], "w"), indent=1)
PY
make_packs_with_overlay "$tmp/game" "$tmp/overlay"

shot() { screenshot "$build/e2e-$1.png"; }
# Failing, with the end of the log and the screen as they are.
die() { tail -n 30 "$tmp/err" >&2; shot battle-failed; fail "$@"; }
# The screen on top now, by the log.
top_screen() { grep '^screen: ' "$tmp/err" | tail -n1 | cut -d' ' -f2-; }

# A fixed seed: the party, the rats' walk and the battle's first turn repeat, so that
# the first turn can be compared with its reference picture.
export DRAV_LOG_SCREENS=1 DRAV_SEED=7
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
first_class_keys="Down Down Down"  # Fighter, Barbarian, Thief, then Mage
new_party "Brawlers"
press Escape
[[ "$(top_screen)" == "MainView" ]] || die "not on the exploration screen after the new game: $(top_screen)"

# --- Down to the cellars and into the first room, then at the rats --------------------------
walk_into_first_cellar_room
walk_at_the_rats || die "no battle screen after walking at the cellar's rats"
step_shot battle-formation
sleep 0.5  # the formation's first frame: a key before it would be dropped

# --- The fight ---------------------------------------------------------------------------------
# The turn that waits for a command, from the log after the mark: sets $vx $vy (the
# map's top left cell), $ax $ay $active (the fighter) and $ex $ey (the nearest enemy;
# empty when none is seen).
read_turn() {
    sleep 0.2  # the turn's lines are written together; let them all arrive
    local turn
    turn="$(log_since | grep '^turn: ' | tail -n1)"
    read -r vx vy < <(log_since | grep '^view: ' | tail -n1 | cut -d' ' -f2-)
    read -r ax ay active <<<"${turn#turn: }"
    read -r ex ey < <(log_since | awk -v x="$ax" -v y="$ay" '
        /^turn: / { best = ""; bd = -1 }
        /^enemy: / { d = ($2 - x) ^ 2 + ($3 - y) ^ 2; if (bd < 0 || d < bd) { bd = d; best = $2 " " $3 } }
        END { print best }')
}
sign() { if [[ $1 -gt 0 ]]; then echo 1; elif [[ $1 -lt 0 ]]; then echo -1; else echo 0; fi; }
# Waits for the next turn, or the battle's end (then returns 1).
next_turn() {
    log_wait '^(turn: |screen: (MainView|GameOver)$)' 60 || die "neither a turn nor the battle's end within 60 s"
    [[ "$log_line" == turn:* ]] || return 1
    read_turn
}

log_mark
press Return  # the formation stands; the fight begins
cast=0
clicked=0
first_turn=1
over=0
# Should a dart still fail, the others wait and the mage tries again at its next turn:
# nothing else hurts the rats meanwhile. The deadline only bounds a game that stops
# giving turns.
fight_deadline=$((SECONDS + $(bound 240)))
while [[ $SECONDS -lt $fight_deadline ]]; do
    if ! next_turn; then over=1; break; fi
    if [[ $first_turn -eq 1 ]]; then
        # The battlefield, the fighters and the panels as the first turn shows them.
        check_reference battle-first-turn
        first_turn=0
    fi
    log_mark
    if [[ -z "$ex" ]]; then
        press space  # nobody in sight: the turn ends
    elif [[ "$active" == "Aldo" && $cast -eq 0 ]]; then
        # The dart, the first spell of the chooser, at the nearest rat.
        press_to_screen m
        [[ "$(top_screen_line)" == "screen: SelectSpell" ]] || die "'m' opened $(top_screen_line), not the spell chooser"
        # The cursor keys go to the battlefield only once the chooser has gone.
        press_to_screen Return
        [[ "$(top_screen_line)" == "screen: BattleUI" ]] || die "choosing the dart left $(top_screen_line) on top"
        sleep 0.5
        keys=()
        for _ in $(seq $((ex > ax ? ex - ax : ax - ex))); do keys+=("$([[ $ex -gt $ax ]] && echo Right || echo Left)"); done
        for _ in $(seq $((ey > ay ? ey - ay : ay - ey))); do keys+=("$([[ $ey -gt $ay ]] && echo Down || echo Up)"); done
        [[ ${#keys[@]} -eq 0 ]] || xdotool key --delay 100 "${keys[@]}"
        step_shot battle-targeting
        press Return
        log_wait '^battle: ' 20 || die "no battle message after the mage's spell"
        # The dart's outcome: it hits (a rat or nothing), or the cast fails.
        log_wait '^battle: (The dart hits |.* fails to cast the spell)' 20 || true
        step_shot battle-cast
        # A spell that fails is cast again at the mage's next turn.
        if ! log_since | grep -q '^battle: .*fails to cast'; then cast=1; fi
    elif [[ $clicked -eq 0 ]]; then
        # A step toward the nearest rat by a click on the map (the turn goes on).
        sx=$(sign $((ex - ax)))
        sy=$(sign $((ey - ay)))
        xdotool mousemove --window "$window" $(((ax + sx - vx) * 32 + 16)) $(((ay + sy - vy) * 32 + 16))
        sleep 0.3  # the screen finds the cell under the mouse before the click
        xdotool click 1
        clicked=1
        # A step shows as the same turn again; a cell that is not free takes no step.
        log_wait '^turn: ' 5 || press space
    elif [[ $cast -eq 0 ]]; then
        press space  # waiting for the mage
    else
        break
    fi
done

# --- The party fights on by itself -----------------------------------------------------------
if [[ $over -eq 0 ]]; then
    press q
    press y
    press o
    log_wait '^screen: (MainView|GameOver)$' 90 || { die "the battle did not end within 90 s"; }
fi
step_shot battle-after
end_screen="${log_line#screen: }"
echo "the battle ended; on top: $end_screen"
grep '^battle: ' "$tmp/err" | head -n 40
[[ $cast -eq 1 ]] || die "the mage's spell was never cast"
grep -q '^battle: .*dart hits' "$tmp/err" || die "the mage's dart hit no rat"
[[ "$end_screen" == "MainView" || "$end_screen" == GameOver* ]] || die "after the battle the screen on top is $end_screen"
grep -q "AddressSanitizer\|runtime error" "$tmp/err" && { cat "$tmp/err"; fail "a sanitizer report during the battle"; }
leave_game_and_quit
exit 0
