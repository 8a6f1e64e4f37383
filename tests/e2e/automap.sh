#!/usr/bin/env bash
# The exploration screen's map, quest and tactic keys by real input: a new game is
# made, the party walks in the village, and Tab shows the village's map (the
# explored cells in their ground colours, the rest black); Tab closes it again. 'q'
# opens the quest list and any key closes it; Shift+T opens the tactic chooser and
# Esc closes it. A screenshot of the map is left in the build folder
# (e2e-automap.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

map_hash() { screen_hash 60 60 200 120; }
window_hash() { screen_hash 0 0 400 300; }

# Counts the pixels of a PNG screenshot near a colour (RRGGBB) and the black ones.
count_colours() {
    python3 - "$1" "$2" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from e2epng import read_rows
path, want = sys.argv[1], int(sys.argv[2], 16)
w, h, bpp, rows = read_rows(path)
stride = w * bpp
wr, wg, wb = want >> 16, (want >> 8) & 255, want & 255
near = black = 0
for line in rows:
    for x in range(0, stride, bpp):
        r, g, b = line[x], line[x + 1], line[x + 2]
        if abs(r - wr) + abs(g - wg) + abs(b - wb) < 12: near += 1
        if r == 0 and g == 0 and b == 0: black += 1
print(near, black)
PY
}

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# --- A new game -----------------------------------------------------------------------
new_party "Mappers"
press Left
press Left
press Down
sleep 0.5
village="$(map_hash)"

# --- Tab: the village's map -------------------------------------------------------------
press Tab
sleep 0.5
changes_from "$village" map_hash || fail "Tab did not open the map"
screenshot "$build/e2e-automap.png"
read -r grass black < <(count_colours "$build/e2e-automap.png" 4f8f3c)
read -r cobbles _ < <(count_colours "$build/e2e-automap.png" 9291a0)
(( grass + cobbles > 500 )) || fail "the map shows none of the village's explored ground ($grass grass, $cobbles stone pixels)"
(( black > 5000 )) || fail "the map shows no unexplored (black) cells"
press Tab
sleep 0.5
becomes "$village" map_hash || fail "Tab did not close the map"

# --- q: the quest list ----------------------------------------------------------------
press q
changes_from "$village" map_hash || fail "'q' did not open the quest list"
press space
becomes "$village" map_hash || fail "a key did not close the quest list"

# --- Shift+T: the tactic chooser --------------------------------------------------------
press shift+t
changes_from "$village" map_hash || fail "'T' did not open the tactic chooser"
press Right
press Escape
becomes "$village" map_hash || fail "Esc did not close the tactic chooser"

press ctrl+q
press y
sleep 1
quit_by_mouse
