#!/usr/bin/env bash
# One running game per save folder: a second copy started on the same Saved/ says
# the folder is in use (on standard error and in the box titled "Dravimoor") and
# exits non-zero without touching it; the first plays on. The lock goes with the
# process that held it, however it ends: after a quit and after a kill -9 the next
# copy starts normally. A folder or a link to nothing in place of the lock file
# refuses every copy, with a box that says why; a save folder that is a link leading
# round in a loop is warned of and the game starts. A read-only copy of the game, where no lock file can be made,
# started by a user other than root, warns on standard error and plays: its menu
# comes up and quits cleanly.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"
printf '{"Graphics": {"DesiredFPS": 30}}' >"$tmp/game/Saved/config.json"

# The first copy goes on drawing its renderer's warm-up for a few frames after the
# menu is up, and stores each new shader in the folder's shader cache: the folder is
# looked at only once that is over (the frame report says when).
export DRAV_FRAME_TIMES=1
start_game_to_menu "$tmp/game/dravimoor"
unset DRAV_FRAME_TIMES
first_pid="$game_pid"
for _ in $(seq "$(bound 600)"); do
    grep -q "^Warmed the renderer up after the menu's first frames" "$tmp/err" && break
    sleep 0.1
done
grep -q "^Warmed the renderer up after the menu's first frames" "$tmp/err" || fail "the first copy did not finish warming up within $(bound 60) s"
find_menu_layout
before="$(ls -l --time-style=+%s.%N "$tmp/game/Saved")"

# The second copy, on the same folder. Its box is titled "Dravimoor" like the first
# copy's window, so the box is told apart by its id and closed with Return. Leaves
# its exit status in $status and its output in $tmp/second.
run_second_copy() {
    rm -rf "$tmp/second"
    mkdir -p "$tmp/second"
    LD_PRELOAD="$game_preload" "$tmp/game/dravimoor" >"$tmp/second/out" 2>"$tmp/second/err" &
    local second_pid=$! id
    boxes=0
    for _ in $(seq "$(bound 600)"); do
        kill -0 "$second_pid" 2>/dev/null || break
        if [[ -s "$tmp/second/err" ]]; then
            for id in $(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Dravimoor\":" {print $1}'); do
                [[ $((id)) -ne $((window)) ]] || continue
                xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
                xdotool key --window "$id" Return 2>/dev/null && boxes=$((boxes + 1))
            done
        fi
        sleep 0.1
    done
    if kill -0 "$second_pid" 2>/dev/null; then kill -9 "$second_pid"; fail "the second copy did not end"; fi
    set +e
    wait "$second_pid"
    status=$?
    set -e
    cat "$tmp/second/out" "$tmp/second/err"
    [[ $status -ne 0 ]] || fail "the second copy exited with status 0"
    [[ $boxes -ge 1 ]] || fail "the second copy showed no message box titled Dravimoor"
    if grep -q "AddressSanitizer\|runtime error:" "$tmp/second/err"; then fail "sanitizer report in the second copy"; fi
    if grep -qF "OpenGL version" "$tmp/second/out"; then fail "the second copy opened a window before refusing"; fi
}
run_second_copy
grep -qF "already running on the save folder" "$tmp/second/err" || fail "the second copy did not say the folder is in use"
[[ "$(ls -l --time-style=+%s.%N "$tmp/game/Saved")" == "$before" ]] || fail "the second copy changed the save folder"

# The first copy is unharmed and quits normally; its lock goes with it.
kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended"
game_pid="$first_pid"
find_menu_layout
quit_by_mouse

start_game_to_menu "$tmp/game/dravimoor"
kill -9 "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
# A killed copy leaves its lock file behind, but no lock.
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

# A folder put in place of the lock file while a copy runs: the second copy cannot
# take the lock, and is refused with the reason rather than run beside the first.
lock="$tmp/game/Saved/dravimoor.lock"
rm "$lock"
mkdir "$lock"
run_second_copy
grep -qF "cannot be locked against a second copy of Dravimoor: its lock file $lock cannot be used: it is a folder, not a file." \
    "$tmp/second/err" || fail "the second copy did not say why the folder cannot be locked"
kill -0 "$game_pid" 2>/dev/null || fail "the first copy ended"
quit_by_mouse

# With the folder still there, no copy starts on the save folder at all.
run_expecting_failure "$tmp/game/dravimoor"
cat "$tmp/out" "$tmp/err"
[[ $status -ne 0 ]] || fail "a copy started without its lock"
[[ $boxes -ge 1 ]] || fail "no message box titled Dravimoor said why the folder cannot be locked"
grep -qF "its lock file $lock cannot be used: it is a folder, not a file." "$tmp/err" || fail "no reason on standard error"
rmdir "$lock"

# A link to nothing in place of the lock file is no file either: the game refuses to
# start and says what stands there, and makes nothing where the link leads (outside
# the save folder).
ln -s "$tmp/nowhere" "$lock"
run_expecting_failure "$tmp/game/dravimoor"
cat "$tmp/out" "$tmp/err"
[[ $status -ne 0 ]] || fail "a copy started with a link to nothing as its lock file"
[[ $boxes -ge 1 ]] || fail "no message box titled Dravimoor said why the folder cannot be locked"
grep -qF "its lock file $lock cannot be used: it is a link that leads nowhere." "$tmp/err" || fail "no reason on standard error"
[[ ! -e "$tmp/nowhere" ]] || fail "the game made the file a link to nothing leads to"
rm "$lock"

# A save folder that is a link leading round in a loop cannot hold a lock file: the
# game says so on standard error and starts, as where no lock file can be made.
loop="$tmp/loop"
make_game_with_packs "$loop"
rm -rf "$loop/Saved"
ln -s "$loop/Saved" "$loop/Saved"
start_game_to_menu "$loop/dravimoor"
grep -qF "WARNING: the save folder $loop/Saved/ cannot be locked against a second copy of Dravimoor: its lock file $loop/Saved/dravimoor.lock cannot be made: the way to the folder leads round in a loop of links. The game starts without the lock" \
    "$tmp/err" || { cat "$tmp/out" "$tmp/err"; fail "the copy whose save folder loops did not warn that it cannot be locked"; }
find_menu_layout
quit_by_mouse
[[ -L "$loop/Saved" ]] || fail "the looping link of the save folder was replaced"

# A read-only copy (an install its player may not write into): no lock file can be
# made, and where nothing can be written no copy overwrites another's saves, so the
# game says so and starts. Root writes anywhere: run as root (as CI runs), the copy
# runs as the user "nobody", who may enter $tmp but write nothing of the copy.
ro="$tmp/readonly"
make_game_with_packs "$ro"
chmod -R a-w "$ro"
as_user=""
if [[ $(id -u) -eq 0 ]]; then
    id nobody >/dev/null 2>&1 || { echo "no user nobody to run the read-only copy as"; exit 77; }
    chmod 0711 "$tmp"
    as_user="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups --"
    # The checkout may lie where "nobody" cannot enter (under root's home): the leak
    # checker's suppressions and the library that keeps the driver's libraries loaded
    # come from copies beside the game.
    if [[ -n "$game_preload" ]]; then
        cp "$src/tests/lsan.supp" "$build/tests/libdrav_e2e_keep_loaded.so" "$tmp/"
        chmod 0644 "$tmp/lsan.supp"
        chmod 0755 "$tmp/libdrav_e2e_keep_loaded.so"
        export LSAN_OPTIONS="suppressions=$tmp/lsan.supp:print_suppressions=0"
        game_preload="${game_preload%%:*}:$tmp/libdrav_e2e_keep_loaded.so"
    fi
fi
printf '#!/bin/sh\nexec %s "%s"\n' "$as_user" "$ro/dravimoor" >"$tmp/readonly-game"
chmod 0755 "$tmp/readonly-game"
before="$(ls -l --time-style=+%s.%N "$ro/Saved")"
start_game_to_menu "$tmp/readonly-game"
[[ "$(ps -o uid= -p "$game_pid" | tr -d ' ')" -ne 0 ]] || fail "the read-only copy runs as root"
grep -qxF "WARNING: the save folder $ro/Saved/ cannot be locked against a second copy of Dravimoor: its lock file $ro/Saved/dravimoor.lock cannot be made: the game may not write into the folder. The game starts without the lock; a save that cannot be written says why." \
    "$tmp/err" || { cat "$tmp/out" "$tmp/err"; fail "the read-only copy did not warn that its folder cannot be locked"; }
find_menu_layout
quit_by_mouse
[[ "$(ls -l --time-style=+%s.%N "$ro/Saved")" == "$before" ]] || fail "the read-only copy's save folder changed"
echo "OK"
