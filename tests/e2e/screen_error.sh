#!/usr/bin/env bash
# A screen that fails while the game runs does not end the program: its error is
# printed and shown in a box titled "Dravimoor", and closing the box brings back
# the main menu, which still quits with status 0. The help screen's layout is
# broken for this.
# Arguments: build dir, source dir.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tmp="$(mktemp -d)"
source "$src/tests/e2e/common.bash"
game_pid=""
cleanup() {
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null || true; fi
    cleanup_display
    rm -rf "$tmp"
}
trap cleanup EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ensure_display

make_game_copy "$tmp/game"
mkdir -p "$tmp/overlay/UI/Views"
printf '{ "Children": [ ' >"$tmp/overlay/UI/Views/Help.json"
make_packs_with_overlay "$tmp/game" "$tmp/overlay"
DRAV_REPORT_FIRST_FRAME=1 "$tmp/game/dravimoor" >"$tmp/out" 2>"$tmp/err" &
game_pid=$!
for _ in $(seq 600); do
    grep -q "^First menu frame at" "$tmp/err" && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended before the menu"; }
    sleep 0.1
done
grep -q "^First menu frame at" "$tmp/err" || fail "no menu within 60 s"

window="$(find_dravimoor_window)"
[[ -n "$window" ]] || fail "no window titled Dravimoor"
xdotool windowfocus --sync "$window"
read -r W H < <(xdotool getwindowgeometry "$window" | awk '/Geometry/{split($2, s, "x"); print s[1], s[2]}')
left=$((W / 2 - 113))
top=$((H / 2 - 90))
row_hash() { "$build/tools/drav_xshot" --hash "$window" "$left" $((top + $1 * 46)) 226 46; }
settle() { sleep 0.4; }

settle
row0_lit="$(row_hash 0)"
# Help is entry 4.
xdotool key Down Down Down Down
settle
xdotool key Return

# The error box: another mapped window titled "Dravimoor".
box=""
for _ in $(seq 300); do
    box="$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Dravimoor\":" {print $1}' | while read -r id; do
        [[ $((id)) -eq $((window)) ]] && continue
        xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && { echo "$id"; break; }
    done)"
    [[ -n "$box" ]] && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the program ended on the broken screen"; }
    sleep 0.1
done
[[ -n "$box" ]] || { cat "$tmp/err"; fail "no error box within 30 s"; }
grep -qF "UI/Views/Help.json" "$tmp/err" || { cat "$tmp/err"; fail "the error does not name the broken file"; }
xdotool key --window "$box" Return
settle
kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the program ended after the box"; }

# The menu is back, shown afresh on its first entry.
xdotool windowfocus --sync "$window" 2>/dev/null || true
ok=""
for _ in $(seq 20); do
    [[ "$(row_hash 0)" == "$row0_lit" ]] && { ok=1; break; }
    sleep 0.2
done
[[ -n "$ok" ]] || fail "the menu did not come back"

# Quit by the mouse; the program ends normally.
xdotool mousemove --window "$window" $((W / 2)) $((top + 5 * 46 + 23)) click 1
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then fail "Quit did not end the program"; fi
set +e
wait "$game_pid"
status=$?
set -e
game_pid=""
cat "$tmp/err"
[[ $status -eq 0 ]] || fail "exit status $status after Quit"
if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then fail "sanitizer report"; fi
echo "OK"
