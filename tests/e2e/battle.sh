#!/usr/bin/env bash
# A battle by real input: a new party goes down to the cellars and into the first
# room, where a hostile group lives; the party walks at it until the battle screen
# opens (its formation panel along the top, where the exploration screen is black), places its fighters (Enter), and its first fighter strikes or ends its turn
# with the keys. Screenshots are left in the build folder (e2e-battle*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

shot() { "$build/tools/drav_xshot" "$build/e2e-$1.png" "$window"; }
# The share (in percent) of the right half of the window's top row drawn in the
# border colour of the battle's formation panel (black on the exploration screen).
formation_share() {
    "$build/tools/drav_xshot" "$tmp/band.png" "$window"
    python3 - "$tmp/band.png" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from e2epng import read_rows
path = sys.argv[1]
w, h, bpp, rows = read_rows(path)
hits = total = 0
row = rows[0]
for x in range(w // 2, w - 4):
    total += 1
    r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
    hits += abs(r - 0x6A) <= 6 and abs(g - 0x54) <= 6 and abs(b - 0x30) <= 6
print(hits * 100 // total)
PY
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Brawlers"
press Escape

exploring="$(formation_share)"
[[ "$exploring" -lt 50 ]] || { shot battle-exploring; fail "the exploration screen shows the formation's colour ($exploring %)"; }

# --- Down to the cellars and into the first room ------------------------------------------
walk_into_first_cellar_room

# --- Toward the group until the battle begins --------------------------------------------------
in_battle=0
for step in $(seq 14); do
    if [[ "$(formation_share)" -ge 80 ]]; then in_battle=1; break; fi
    # An encounter question is answered with a fight; any other prompt moves on.
    press f
    if [[ "$(formation_share)" -ge 80 ]]; then in_battle=1; break; fi
    if [[ $step -le 8 ]]; then press Right; else press Up; fi
done
shot battle-formation
[[ $in_battle -eq 1 ]] || fail "no battle screen after walking at the cellar's group"

# --- Formation, then the first commands ---------------------------------------------------------
press Return      # the fight begins
sleep 1
shot battle-begun
for _ in $(seq 6); do
    press Right   # toward the group: a step, or a blow at whoever stands there
    press space   # the turn ends
done
shot battle-fought
kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the game ended during the battle"; }
grep -q "AddressSanitizer\|runtime error" "$tmp/err" && { cat "$tmp/err"; fail "a sanitizer report during the battle"; }
echo "battle screen opened and commands taken"
