#!/usr/bin/env bash
# A screen that fails while the game runs does not end the program: its error is
# printed and shown in a box titled "Dravimoor", and closing the box brings back
# the main menu, which still quits with status 0. The help screen's layout is
# broken for this.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_copy "$tmp/game"
mkdir -p "$tmp/overlay/UI/Views"
printf '{ "Children": [ ' >"$tmp/overlay/UI/Views/Help.json"
make_packs_with_overlay "$tmp/game" "$tmp/overlay"
start_game_to_menu "$tmp/game/dravimoor"

find_menu_layout

settle
row0_lit="$(row_hash 0)"
# Help is entry 4.
xdotool key Down Down Down Down
settle
xdotool key Return

wait_for_box "the broken screen"
grep -qF "UI/Views/Help.json" "$tmp/err" || { cat "$tmp/err"; fail "the error does not name the broken file"; }
xdotool key --window "$box" Return
settle
kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the program ended after the box"; }

# The menu is back, shown afresh on its first entry.
xdotool windowfocus --sync "$window" 2>/dev/null || true
ok=""
for _ in $(seq "$(bound 20)"); do
    [[ "$(row_hash 0)" == "$row0_lit" ]] && { ok=1; break; }
    sleep 0.2
done
[[ -n "$ok" ]] || fail "the menu did not come back"

# Quit by the mouse; the program ends normally.
quit_by_mouse
echo "OK"
