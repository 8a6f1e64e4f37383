#!/usr/bin/env bash
# Every start-up failure ends with its message (on standard error and in the box
# titled "Dravimoor") and a non-zero exit status: no packs, a broken config.json,
# a loader task that throws (a broken Configs/audio.json, read on a worker thread),
# a shader that does not compile, a main or graphics pack that is a named pipe or a
# device. A config.json that cannot be opened is no failure:
# the game starts with the default settings and says why.
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

expect_failure() {
    local what="$1" message="$2"
    run_expecting_failure "$tmp/game/dravimoor"
    echo "--- $what: exit status $status"
    cat "$tmp/out" "$tmp/err"
    [[ $status -ne 0 ]] || fail "$what: exit status 0"
    [[ $boxes -ge 1 ]] || fail "$what: no message box titled Dravimoor was shown"
    grep -qF -- "$message" "$tmp/err" || fail "$what: no '$message' on standard error"
    if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then fail "$what: sanitizer report"; fi
}

# No packs.
make_game_copy "$tmp/game"
expect_failure "no packs" "Failed to load datapacks."
grep -qF "Initialized datapacks with 0 files" "$tmp/out" || fail "no packs: no zero entry count"

# A damaged pack: the box names the pack and its fault before what could not be
# found because of it.
cp "$build/data/"*.dat "$tmp/game/data/"
head -c 100 "$build/data/DravimoorGFX.dat" >"$tmp/game/data/DravimoorGFX.dat"
expect_failure "damaged pack" "Resource not found"
grep -A1 -F "DravimoorGFX.dat is damaged: entry count" "$tmp/err" | grep -q "^Resource not found" ||
    fail "damaged pack: the pack's fault is not in the message"
rm "$tmp/game/data/"*.dat

# A pack that is a named pipe or a device in place of the file is refused unopened (a
# pipe never hangs the start-up), and the box names the pack and what it is before
# what could not be found without it.
for pack in Dravimoor DravimoorGFX; do
    cp "$build/data/"*.dat "$tmp/game/data/"
    rm "$tmp/game/data/$pack.dat"
    mkfifo "$tmp/game/data/$pack.dat"
    expect_failure "$pack.dat a named pipe" "Data pack $tmp/game/data/$pack.dat cannot be opened: it is a named pipe, not a file."
    rm "$tmp/game/data/$pack.dat"
    ln -s /dev/zero "$tmp/game/data/$pack.dat"
    expect_failure "$pack.dat linked to /dev/zero" "Data pack $tmp/game/data/$pack.dat cannot be opened: it is a device, not a file."
    rm "$tmp/game/data/"*.dat
done

# A settings file that is not JSON.
cp "$build/data/"*.dat "$tmp/game/data/"
printf '{ "Audio": ' >"$tmp/game/Saved/config.json"
expect_failure "broken config.json" "Syntax error in config.json."
rm "$tmp/game/Saved/config.json"

# A folder where the settings file should be is no reason not to play: the game
# starts with the default settings and one warning naming the file.
mkdir "$tmp/game/Saved/config.json"
start_game_to_menu "$tmp/game/dravimoor"
grep -qF "WARNING: the settings file $tmp/game/Saved/config.json cannot be read (it is a folder, not a file); the default settings are used." "$tmp/err" ||
    { cat "$tmp/err"; fail "settings folder: no warning naming the file"; }
find_menu_layout
quit_by_mouse
rmdir "$tmp/game/Saved/config.json"

# A loader task that throws on its worker thread: the audio banks' table is broken.
mkdir -p "$tmp/overlay/Configs"
printf '{"audioEntries": [ {"id": "Clop", "resources": 7} ]}' >"$tmp/overlay/Configs/audio.json"
make_packs_with_overlay "$tmp/game" "$tmp/overlay"
expect_failure "throwing loader task" "Configs/audio.json"
grep -qF "Loading Dravimoor 2.1055" "$tmp/out" || fail "throwing loader task: the loaders did not start"
if grep -qF "Loaded audio banks..." "$tmp/out"; then fail "throwing loader task: reported as loaded"; fi
rm -rf "$tmp/overlay"

# A shader that does not compile (the renderer is made after the window).
mkdir -p "$tmp/overlay/Shaders"
printf '#version 330 core\nthis is not GLSL\n' >"$tmp/overlay/Shaders/Default.frag"
make_packs_with_overlay "$tmp/game" "$tmp/overlay"
expect_failure "broken shader" "shader"
echo "OK"
