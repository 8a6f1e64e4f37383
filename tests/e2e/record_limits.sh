#!/usr/bin/env bash
# A village script cannot grow a saved record past what a save holds, in the running
# game. On the party's first visit the village's "onLoaded" puts 10,005 items under a
# group, more than a group's record keeps: the group takes what it can, the rest stays
# on the ground, and the new game's first save is written. Then, for each case of the
# table, the game is continued from that save and a step hook grows a record once too
# often: the error box's first line names the script's file and line and the
# function, the box closes to the main menu, the save is as it was, and Continue loads
# it. Last, Ctrl+S saves the game with the group's items.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"
export DRAV_LOG_SCREENS=1

# The case is chosen by the party's first two steps from the start (36, 27): down and
# down, up and up, down and up. Up and down tells where the group's items are.
make_game_with_village_script "$tmp/game" <<'LUA'
local steps, first = 0, nil
function onPartySteppedTo(cell)
    steps = steps + 1
    if steps == 1 then first = cell.y return end
    if steps > 2 then return end
    if cell.y == 29 then
        ptyAddQuest(string.rep("q", 65537))
    elseif cell.y == 25 then
        levSetPartyPosition(IntVector2.new(levGetWidth(), cell.y))
    elseif first == 28 then
        for i = 0, 299 do
            levSetBlock(IntVector2.new(i % 73, 40 + i // 73), 1000 + i)
        end
    else
        local group = levGetCreatureGroups()[1]
        local item = levFindItemByBaseItemId(CRC32("Odd trinket"))
        levShowMessage("The group stands at " .. tostring(levGetCreatureGroupPosition(group)) ..
            ", a trinket lies at " .. tostring(item and item.position), false)
    end
end
function onLoaded()
    local groups = levGetCreatureGroups()
    if #groups > 0 and levGetCustomData(7) == 0 then
        levSetCustomData(7, 1)
        local cell = levGetCreatureGroupPosition(groups[1])
        for i = 1, 10005 do levAddItem(cell, "Odd trinket", "Odd trinket", 0) end
    end
end
require("Scripts/Levels/LevelBase.lua").install(_ENV)
LUA

start="level 1 cell 36 27"
step() {
    xdotool key "$1"
    wait_party_at "$2" 60
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party Hoarders  # fails when the first save is refused
wait_top_screen "screen: MainView" || fail "no exploration screen after the party was made"
wait_party_at "1 36 27"
saved="$(md5sum "$tmp/game/Saved/"*.g0)"

# keys | line | the error's first line after "Scripts/Levels/Village.lua:<line>: "
cases=(
    "Down Down|7|ptyAddQuest: the quest name is 65537 bytes long, more than the 65536 a save can keep; it is not added"
    "Up Up|9|levSetPartyPosition: the cell (73,25) lies outside the level (73 x 48)"
    "Down Up|12|levSetBlock: the level has 240 distinct blocks, and scripts may fill only 240 of the 256 a save can keep: the rest is left for the game's own; the new block"
)
on_menu="New Game"
for c in "${cases[@]}"; do
    IFS='|' read -r keys line text <<<"$c"
    read -r first second <<<"$keys"
    [[ "$on_menu" == "New Game" ]] || continue_first_game_at "$start"
    log_mark
    if [[ "$first" == Down ]]; then step Down "1 36 28"; else step Up "1 36 26"; fi
    xdotool key "$second"
    wait_for_box "the script error of $keys"
    first_line="$(log_since | grep -m1 '^lua: error: ' || true)"
    want="lua: error: Scripts/Levels/Village.lua:$line: $text"
    [[ "$first_line" == "$want"* ]] || { cat "$tmp/err"; fail "$keys: the error's first line is '$first_line', not '$want...'"; }
    log_since | grep -q "^message: Game saved" && fail "$keys: a save was made after the error"
    xdotool key --window "$box" Return
    wait_top_screen "screen: MainMenu" || { cat "$tmp/err"; fail "$keys: the menu did not come back after the error"; }
    [[ "$(md5sum "$tmp/game/Saved/"*.g0)" == "$saved" ]] || fail "$keys: the save changed"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    # After a continued game the menu stands on Continue Game.
    [[ "$on_menu" == "New Game" ]] || press Up
    on_menu="Continue Game"
done

continue_first_game_at "$start"
log_mark
step Up "1 36 26"
step Down "1 36 27"
log_wait "^message: The group stands at " 60 || { cat "$tmp/err"; fail "the step told nothing"; }
cells='stands at (\([0-9]+,[0-9]+\)), a trinket lies at (\([0-9]+,[0-9]+\))'
[[ "$log_line" =~ $cells && "${BASH_REMATCH[1]}" == "${BASH_REMATCH[2]}" ]] ||
    fail "what the group could not carry is not on the ground under it: $log_line"
save_by_ctrl_s "with the group's items" Saved1.g0
leave_game_and_quit
echo "OK"
