#!/usr/bin/env bash
# Without its sound pack (gone, or a named pipe or a device in its place) the game
# still starts: the menu comes up with a box over it that names the pack and what is
# wrong with it; any key closes the box, and the menu then works
# (a click on Quit ends the program with status 0).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
sfx="$tmp/game/data/DravimoorSFX.dat"
# Gone, a named pipe (never waited on) or a link to a device: each is told the same way.
for kind in missing pipe device; do
    rm -f "$sfx"
    case "$kind" in
        missing) says="Data pack $sfx is missing." ;;
        pipe) mkfifo "$sfx"; says="Data pack $sfx cannot be opened: it is a named pipe, not a file." ;;
        device) ln -s /dev/zero "$sfx"; says="Data pack $sfx cannot be opened: it is a device, not a file." ;;
    esac
    start_game_to_menu "$tmp/game/dravimoor"
    grep -qF "$says" "$tmp/err" || { cat "$tmp/err"; fail "$kind sound pack: the pack is not named"; }
    find_menu_layout
    settle
    # The box stands over the middle rows; closing it changes them.
    with_box="$(row_hash 1)"
    screenshot "$build/e2e-missing-sound-pack-$kind.png"
    xdotool key Return
    settle
    changes_from "$with_box" row_hash 1 || fail "$kind sound pack: no box over the menu, or a key did not close it"
    kill -0 "$game_pid" 2>/dev/null || fail "$kind sound pack: the program ended when the box was closed"
    quit_by_mouse
done
echo "OK"
