#!/usr/bin/env bash
# A level script stopped by an error takes with it what it asked the game for, and a
# chain of level changes that scripts keep going is stopped:
#  - a step hook that asks for an item choice and then fails: the error box, then the
#    main menu, and no item-choice screen over it (whose answer would run the stopped
#    script's callback on the ended game);
#  - a step hook that asks for item choices in a loop until a bound stops it: the
#    same, not hundreds of screens over the menu;
#  - a step hook and "onEnter" that send the party to the level it stands on again and
#    again: stopped within seconds as a runaway naming the script and its line, and the
#    save made with the party is untouched and loads.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"
export DRAV_LOG_SCREENS=1

# A step down asks for one item choice and fails; a step up asks for item choices
# until it is stopped; a step left starts the endless chain.
make_game_with_village_script "$tmp/game" <<'LUA'
function onEnter(firstVisit, elapsed) if not firstVisit then levGotoLevel(1, levGetPartyPosition()) end end
function onPartySteppedTo(cell)
    if cell.y > 27 then
        levScriptedItemAction(1, function(item) levSetCustomData(1, 1) ptyAddExperience(1000) return true end)
        error("a script error after one item choice was asked for")
    elseif cell.y < 27 then
        while true do levScriptedItemAction(1, function(item) ptyAddExperience(1000) return true end) end
    elseif cell.x < 36 then
        levGotoLevel(1, levGetPartyPosition())
    end
end
require("Scripts/Levels/LevelBase.lua").install(_ENV)
LUA
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party Stoppers
wait_top_screen "screen: MainView" || fail "no exploration screen after the party was made"
wait_party_at "1 36 27"
start="level 1 cell 36 27"
# The save's own files: the game file, the level states and the list of games (the
# level changes of play write their states beside them, to files of their own).
save_files() { md5sum "$tmp/game/Saved/"Save*.g0 "$tmp/game/Saved/sgames.cfg"; }

# Closes the error box and requires the main menu on top, and still on top a moment
# later: nothing the stopped script asked for comes up over it.
close_box_to_menu() {
    log_mark
    xdotool key --window "$box" Return
    wait_top_screen "screen: MainMenu" || { cat "$tmp/err"; fail "$1: the menu did not come back after the error"; }
    sleep "$(bound 1)"
    local line
    line="$(log_since | grep '^screen: ' | grep -v '^screen: MainMenu$' | head -n1 || true)"
    [[ -z "$line" ]] || fail "$1: after the error box, $line came up over the menu"
    [[ "$(top_screen_line)" == "screen: MainMenu" ]] || fail "$1: the menu is not on top: $(top_screen_line)"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Continues the saved game from the menu that came back on Continue, the entry this
# game was entered by, and requires the party where it was saved ($1 names the moment).
continue_again() {
    press_to_screen Return
    log_mark
    xdotool key Return
    log_wait '^party: ' 30 || fail "continuing the saved game $1 showed no party"
    [[ "$log_line" == "party: $start "* ]] || fail "$1, the loaded party stands elsewhere than where it was saved: $log_line"
}

# A step (the key $1) that ends the game with an error box whose text matches the
# extended regular expression $3; $2 names the case.
step_to_error_box() {
    log_mark
    xdotool key "$1"
    wait_for_box "$2"
    log_since | grep -qE "$3" || { cat "$tmp/err"; fail "$2: the error does not say '$3'"; }
}

# --- One item choice asked for, then the error ---------------------------------------
step_to_error_box Down "the error after an item choice" \
    "Scripts/Levels/Village.lua:5: a script error after one item choice was asked for"
close_box_to_menu "one item choice"

# --- Item choices asked for until the bound stops the script -------------------------
continue_first_game_at "$start"
# Stopped by the bound of waiting requests, or first by its time bound: each choice
# makes a screen, which is the game's work, but not all of it.
step_to_error_box Up "the runaway item choices" \
    "(2000 requests already wait for the game|ran too long).*Village.lua', line 7"
close_box_to_menu "runaway item choices"

# --- A chain of level changes without end ---------------------------------------------
continue_again "before the chain"
saved="$(save_files)"
began=$SECONDS
step_to_error_box Left "the endless chain of level changes" \
    "levGotoLevel: 100 level changes followed the player's last action \\(at most 100\\); the script was stopped as a runaway in function 'onEnter' of script 'Scripts/Levels/Village.lua', line 1"
echo "the chain was stopped $((SECONDS - began)) s after the key"
close_box_to_menu "level-change chain"
[[ "$(save_files)" == "$saved" ]] || fail "the save changed: $(save_files), was $saved"
continue_again "after the chain"
leave_game_and_quit
echo "OK"
