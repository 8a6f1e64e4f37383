#!/usr/bin/env bash
# An arena fight by real input: a new party stands before Hrodna, the arena master of
# Buglurji (a test-only village script sends it there as the game begins), talks to
# her ('t', Up), asks who fights today and sends its selected member into the ring.
# The battle screen opens with that one fighter; Return begins the fight and the
# computer fights it ('q', 'y', 'o'). The fight must end, won or lost: a win brings
# Hrodna's purse and her next words, a loss leaves the party where it stood. The
# game must report no error. Screenshots are left in the build folder
# (e2e-arena-talk.png, e2e-arena-ring.png, e2e-arena-after.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the party starts its game in the arena of Buglurji, before its master.
make_game_starting_with "$tmp/game" "\
        levGotoLevel(4, IntVector2.new(10, 7))"

shot() { "$build/tools/drav_xshot" "$build/e2e-arena-$1.png" "$window"; }
screen_hash() { "$build/tools/drav_xshot" --hash "$window" 0 0 "$W" "$H"; }
# The share (in percent) of the right half of the window's top row drawn in the
# border colour of the battle's panels (black on the exploration screen).
battle_share() {
    "$build/tools/drav_xshot" "$tmp/band.png" "$window"
    python3 - "$tmp/band.png" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from e2epng import read_rows
w, h, bpp, rows = read_rows(sys.argv[1])
hits = total = 0
row = rows[0]
for x in range(w // 2, w - 4):
    total += 1
    r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
    hits += abs(r - 0x6A) <= 6 and abs(g - 0x54) <= 6 and abs(b - 0x30) <= 6
print(hits * 100 // total)
PY
}

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Gladiators"
press Escape
ring="$(screen_hash)"

# --- Hrodna names the day's gladiator -----------------------------------------------------------
press t
press Up
sleep 0.3
[[ "$(screen_hash)" != "$ring" ]] || { cat "$tmp/err"; fail "no conversation with the arena master"; }
press Return  # "Who fights today?"
sleep 0.3
shot talk
game_report | grep -q "failed" && { cat "$tmp/err"; fail "the arena master's script failed"; }
press Return  # "Our fighter is ready."
sleep 1

# --- The fight --------------------------------------------------------------------------------
in_battle=0
for _ in $(seq 10); do
    if [[ "$(battle_share)" -ge 80 ]]; then in_battle=1; break; fi
    sleep 0.5
done
shot ring
[[ $in_battle -eq 1 ]] || { cat "$tmp/err"; fail "no arena battle after accepting the fight"; }
press Return  # the fight begins
sleep 0.5
press q
press y
press o
ended=0
for _ in $(seq 120); do
    if [[ "$(battle_share)" -lt 50 ]]; then ended=1; break; fi
    xdotool key space  # messages that wait for a key
    sleep 0.3
done
shot after
[[ $ended -eq 1 ]] || { cat "$tmp/err"; fail "the arena fight did not end"; }
game_report | grep -q "AddressSanitizer\|runtime error\|failed" && { cat "$tmp/err"; fail "an error was reported during the arena fight"; }
press Escape
press ctrl+q
press y
sleep 1
quit_by_mouse
echo "an arena fight was fought to its end"
