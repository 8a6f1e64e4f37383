# Helpers for the end-to-end scripts (sourced; not a test itself).
# They drive the real program under X: Xvfb when no display is given, xdotool for
# input, drav_xshot for screenshots. A script starts with
#
#   source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
#   e2e_start "$@"          # or e2e_folders "$@" when it needs no display
#
# and then has $build, $src (its two arguments: build and source folder) and an
# empty $tmp, removed at the end together with the game ($game_pid) and the display.

# Fails the script with its reason. Called inside a command substitution (a subshell,
# whose exit the script would not notice: "$(hash)" in a comparison), it also flags the
# failure for the exit trap and signals the script to stop at once.
fail() {
    echo "FAIL: $*" >&2
    if [[ "$BASHPID" != "$$" ]]; then
        if [[ -n "${tmp:-}" && -d "$tmp" ]]; then echo "$*" >>"$tmp/e2e.failed"; fi
        kill -s USR1 "$$" 2>/dev/null || true
    fi
    exit 1
}

# Every bound on a wait below (and the scripts' own) is a time on a quiet machine
# times DRAV_TIME_FACTOR, a whole number (CTest passes the one the build was configured
# with, tests/CMakeLists.txt; by hand it is 3 when not given): a busy machine slows
# the game, not the script's verdict. The bounds only end a game that stopped
# answering; nothing waits the whole bound when the game does what it should.
time_factor="${DRAV_TIME_FACTOR:-3}"
[[ "$time_factor" =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: DRAV_TIME_FACTOR must be a whole number from 1, not '$time_factor'" >&2; exit 1; }
# A bound of $1 seconds (or tenths, or tries) on a quiet machine, scaled.
bound() { echo $(($1 * time_factor)); }

# Reads the build and source folders, makes $tmp and sets up the clean-up at exit.
game_pid=""
e2e_folders() {
    [[ $# -ge 2 ]] || fail "usage: $0 <build dir> <source dir>"
    build="$(cd "$1" && pwd)"
    src="$(cd "$2" && pwd)"
    tmp="$(mktemp -d)"
    e2e_dir="$src/tests/e2e"
    trap e2e_cleanup EXIT
    trap 'exit 1' USR1
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    leak_check_setup
}

# The game runs with $game_preload in LD_PRELOAD (start_game_to_menu and
# run_expecting_failure do it; a script that starts the game itself writes
# LD_PRELOAD="$game_preload" before it). In a sanitizer build that is the sanitizer
# runtime and the build's tests/libdrav_e2e_keep_loaded.so, which keeps the libraries
# that SDL and the driver open at run time mapped until the game ends: the leak
# checker then names them, and tests/lsan.supp suppresses what they keep by name
# (its own leaks the game must not have). Only the game gets it, not Xvfb or xdotool.
# The leak checker is on when ASAN_OPTIONS says so (CTest's entries do).
game_preload=""
leak_check_setup() {
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$src/tests/lsan.supp:print_suppressions=0}"
    local runtime keep="$build/tests/libdrav_e2e_keep_loaded.so"
    # awk reads all of ldd's output: an early exit would fail the pipe by SIGPIPE.
    runtime="$(ldd "$build/dravimoor" 2>/dev/null | awk '$1 ~ /^libasan\.so/ && !r {r = $3} END {print r}')"
    [[ -n "$runtime" ]] || return 0
    [[ -e "$keep" ]] || fail "a sanitizer build without $keep (build the target drav_e2e_keep_loaded)"
    game_preload="$runtime:$keep"
}
e2e_cleanup() {
    local status=$?
    if [[ -s "$tmp/e2e.failed" ]]; then status=1; fi
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null || true; fi
    cleanup_display
    rm -rf "$tmp"
    exit "$status"
}
# e2e_folders, and a display to drive the program on.
e2e_start() {
    e2e_folders "$@"
    ensure_display
}

# Starts a private Xvfb when DISPLAY is not set, or always when DRAV_E2E_OWN_DISPLAY=1
# (as CTest runs the scripts, so that they can run side by side: each drives its own
# display and no other program's window can take the focus); cleanup_display stops
# it. Either way one client stays connected for the whole script: an X server resets
# itself when its last client leaves, and a program that connects during the reset
# fails to open its window.
e2e_xvfb_pid=""
e2e_holder_pid=""
ensure_display() {
    if [[ -z "${DISPLAY:-}" || "${DRAV_E2E_OWN_DISPLAY:-0}" == 1 ]]; then
        local fd_file="$tmp/xvfb.display"
        # No key repeat (a delay of a minute): on a loaded machine xdotool's release of a
        # key can come long after its press, and the server would repeat the key meanwhile
        # (a name typed as "Alldo", an extra step).
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -ardelay 60000 -arinterval 60000 \
            3>"$fd_file" >"$tmp/xvfb.log" 2>&1 &
        e2e_xvfb_pid=$!
        for _ in $(seq "$(bound 200)"); do
            [[ -s "$fd_file" ]] && break
            kill -0 "$e2e_xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        [[ -s "$fd_file" ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
        export DISPLAY=":$(head -n1 "$fd_file")"
    fi
    xprop -root -spy >/dev/null 2>&1 &
    e2e_holder_pid=$!
}
cleanup_display() {
    if [[ -n "$e2e_holder_pid" ]]; then kill "$e2e_holder_pid" 2>/dev/null || true; fi
    if [[ -n "$e2e_xvfb_pid" ]]; then kill "$e2e_xvfb_pid" 2>/dev/null || true; fi
}

# One key (xdotool key arguments), then time for the frame that shows its effect: a
# key that arrives while a screen is still being replaced is dropped, and the
# creation screens load their pictures when they open (slow machines and sanitizer
# builds take longer). Fails when the game ($game_pid) has ended.
press() {
    xdotool key "$@"
    sleep 0.8
    kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended after '$*'"; }
}

# The same key n times: repeat <n> <key>...
repeat() {
    local n="$1"
    shift
    for _ in $(seq "$n"); do press "$@"; done
}

# True when the game was started with its screen log on (DRAV_LOG_SCREENS, below).
screen_log_on() { [[ -n "${DRAV_LOG_SCREENS:-}" && "${DRAV_LOG_SCREENS}" != 0 ]]; }

# A key that puts a new screen on top. With the screen log on, waits for the log to
# name the new screen (at most 30 s, however busy the machine) and one frame more,
# instead of press's fixed time; without it, the same as press.
press_to_screen() {
    if screen_log_on; then
        log_mark
        xdotool key "$@"
        log_wait '^screen: ' 30 || { cat "$tmp/out" "$tmp/err"; fail "no new screen after '$*'"; }
        sleep 0.1
    else
        press "$@"
    fi
}

# From the focused main menu of the game in $tmp/game: New game, the party named $1,
# eight members named by the other arguments (Aldo ... Hale when none are given),
# each of the first race and class (after the keys in $first_class_keys for the
# first member's class, when set) with the rolled attributes, then the story pages
# until the first save is written. Quicker when the game logs its screens.
new_party() {
    local party="$1"
    shift
    local names=("$@")
    [[ ${#names[@]} -gt 0 ]] || names=(Aldo Bree Cato Dara Egil Fenn Gwyn Hale)
    press_to_screen Return
    xdotool type --delay 60 "$party"
    press_to_screen Return
    local first=1 name
    for name in "${names[@]}"; do
        press_to_screen Return  # race
        # shellcheck disable=SC2086
        if [[ $first -eq 1 && -n "${first_class_keys:-}" ]]; then press $first_class_keys; fi
        first=0
        press_to_screen Return  # class
        press_to_screen Return  # keep the rolled attributes
        xdotool type --delay 60 "$name"
        press_to_screen Return  # name
        press_to_screen Return  # portrait
        press_to_screen Return  # skills, then the statistics screen hands on
    done
    if screen_log_on; then
        # The story shows its pages by itself, each in a box that waits for a key, and
        # hands on to the exploration screen after the last.
        local top=""
        for _ in $(seq 16); do
            for _ in $(seq "$(bound 300)"); do
                top="$(top_screen_line)"
                [[ "$top" == "screen: MessageBox" || "$top" == "screen: MainView" ]] && break
                sleep 0.1
            done
            [[ "$top" == "screen: MessageBox" ]] || break
            sleep 0.1
            press_to_screen Return
        done
        for _ in $(seq "$(bound 300)"); do
            [[ -e "$tmp/game/Saved/Savegame.g0" ]] && break
            sleep 0.1
        done
        sleep 0.3
    else
        for _ in $(seq 12); do
            [[ -e "$tmp/game/Saved/Savegame.g0" ]] && break
            press Return
        done
        sleep 1
    fi
    [[ -e "$tmp/game/Saved/Savegame.g0" ]] || { tail -n 30 "$tmp/err" >&2; fail "no first save after the party was made"; }
}

# A copy of the program in its own folder, with an empty data/ and Saved/.
make_game_copy() {
    local dir="$1"
    mkdir -p "$dir/data" "$dir/Saved"
    cp "$build/dravimoor" "$dir/"
    # 30 frames a second, the lowest the options offer: the game's clock runs the same
    # (a frame's step is capped at a thirtieth of a second anyway), and a copy drawn by
    # the software renderer costs half the processor, which a two-core test run needs.
    printf '{"Graphics": {"DesiredFPS": 30}}\n' >"$dir/Saved/config.json"
}

# A copy of the program with the build's packs.
make_game_with_packs() {
    make_game_copy "$1"
    cp "$build/data/"*.dat "$1/data/"
}

# The packs of the build, with the files of an overlay folder put over the content
# (same paths as inside the packs), written into <game dir>/data.
make_packs_with_overlay() {
    local dir="$1" overlay="$2"
    "$build/tools/drav_pack" "$dir/data" "$src/content" "$build/gen" "$overlay" >/dev/null
}

# A copy of the game in $1, packed over the sample world, whose new members of class $2
# get skill $3's class bonus set to $4.
make_game_with_class_skill_bonus() {
    local dir="$1"
    mkdir -p "$tmp/overlay/Configs"
    python3 - "$src/content/Configs/CharacterClasses.json" "$tmp/overlay/Configs/CharacterClasses.json" \
        "$2" "$3" "$4" <<'PY'
import json, sys
source, target, cls, skill, bonus = sys.argv[1:]
classes = json.load(open(source))
classes[cls]["SkillBonuses"][skill] = int(bonus)
json.dump(classes, open(target, "w"), indent=1)
PY
    make_game_copy "$dir"
    make_packs_with_overlay "$dir" "$tmp/overlay"
}

# A copy of the game in $1, packed over the sample world and the files already in
# $tmp/overlay, whose village script is the Lua read from standard input (test only).
make_game_with_village_script() {
    local dir="$1"
    make_game_copy "$dir"
    mkdir -p "$tmp/overlay/Scripts/Levels"
    cat >"$tmp/overlay/Scripts/Levels/Village.lua"
    make_packs_with_overlay "$dir" "$tmp/overlay"
}

# A copy of the game in $1 whose new games begin with the Lua lines in $2 (test only: a
# village script that runs them on the party's first visit), packed over the sample world.
make_game_starting_with() {
    make_game_with_village_script "$1" <<LUA
function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
$2
    end
end
require("Scripts/Levels/LevelBase.lua").install(_ENV)
LUA
}

# The X window id of a mapped top-level window titled exactly "Dravimoor", or
# nothing. (SDL names its windows in UTF-8, which xdotool's name search does not
# read; xwininfo does.)
find_dravimoor_window() {
    xwininfo -root -children 2>/dev/null | awk '$2 == "\"Dravimoor\":" {print $1}' | while read -r id; do
        if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            break
        fi
    done
}

# Runs a program that must fail while starting: waits for it (at most 60 s, scaled). A
# message box that it shows is closed with Return, as a player would. Leaves the
# exit status in $status, the number of boxes closed in $boxes and the output in
# $tmp/out and $tmp/err.
run_expecting_failure() {
    local program="$1"
    LD_PRELOAD="$game_preload" "$program" >"$tmp/out" 2>"$tmp/err" &
    local pid=$!
    boxes=0
    for _ in $(seq "$(bound 600)"); do
        kill -0 "$pid" 2>/dev/null || break
        # The box comes after the window is gone; its title is "Dravimoor" too.
        if [[ -s "$tmp/err" ]]; then
            local box
            box="$(find_dravimoor_window)"
            if [[ -n "$box" ]]; then
                xdotool key --window "$box" Return 2>/dev/null || true
                boxes=$((boxes + 1))
            fi
        fi
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" || true
        fail "$program did not end within $(bound 60) s (boxes closed: $boxes)"
    fi
    set +e
    wait "$pid"
    status=$?
    set -e
    if [[ $boxes -gt 0 ]]; then echo "(a message box titled Dravimoor was shown and closed)"; fi
}

# Starts the game (reporting its first menu frame on standard error) with its output
# in $tmp/out and $tmp/err, leaves its process id in $game_pid and waits (at most
# 60 s, scaled) for the first frame of the main menu.
start_game_to_menu() {
    DRAV_REPORT_FIRST_FRAME=1 LD_PRELOAD="$game_preload" "$1" >"$tmp/out" 2>"$tmp/err" &
    game_pid=$!
    for _ in $(seq "$(bound 600)"); do
        grep -q "^First menu frame at" "$tmp/err" && return 0
        kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended before the menu"; }
        sleep 0.1
    done
    cat "$tmp/out" "$tmp/err"
    fail "no menu within $(bound 60) s"
}

# Finds and focuses the game's window and the menu's rows: sets $window, $W, $H and
# the top left corner ($left, $top) of the first of six rows 226 x 46 pixels.
find_menu_layout() {
    # A loaded machine may show the window a moment late (or hide it a moment while
    # another copy's box comes and goes): look for it for up to 10 s (scaled).
    window=""
    for _ in $(seq "$(bound 100)"); do
        window="$(find_dravimoor_window)"
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window titled Dravimoor"
    xdotool windowfocus --sync "$window"
    read -r W H < <(xdotool getwindowgeometry "$window" | awk '/Geometry/{split($2, s, "x"); print s[1], s[2]}')
    left=$((W / 2 - 113))
    top=$((H / 2 - 90))
}
# A hash of menu row n as drawn now.
row_hash() { screen_hash "$left" $((top + $1 * 46)) 226 46; }

# A hash of the rectangle x y w h of the game's window ($window). A hash that cannot be
# taken stops the script with the reason, even inside "$(...)": two empty hashes would
# otherwise compare as the same picture, an empty one as a changed one.
screen_hash() {
    local out
    out="$("$build/tools/drav_xshot" --hash "$window" "$@" 2>&1)" || fail "no hash of the screen at $*: $out"
    [[ "$out" =~ ^[0-9a-f]{16}$ ]] || fail "drav_xshot printed no hash of the screen at $*: $out"
    echo "$out"
}
# A screenshot of the game's window into the PNG file $1; one that fails stops the script.
screenshot() {
    local out
    out="$("$build/tools/drav_xshot" "$1" "$window" 2>&1)" || fail "no screenshot $1: $out"
    [[ -s "$1" ]] || fail "no screenshot $1: the file is empty"
}

# Reference pictures: tests/e2e/reference/<name>.png. check_reference <name> [x,y,w,h...]
# takes a screenshot of the window (left in the build folder as e2e-ref-<name>.png) and
# requires it to match the reference (tests/e2e/refimage.py says how closely); the
# rectangles are masked (say why where it is called), and so is what moved by itself
# when the reference was written (<name>.mask.png beside it, when anything did). The
# screen may still be settling: it tries for a few seconds before failing, and then
# names the picture of the differences. With DRAV_E2E_REWRITE_REFERENCES=1 it writes
# the reference (and its mask) instead, from screenshots over 4 s, after a deliberate
# change; all references at once:
#   DRAV_E2E_REWRITE_REFERENCES=1 ctest --test-dir build-test -L reference -j2
check_reference() {
    local name="$1"
    shift
    local actual="$build/e2e-ref-$name.png" ref="$e2e_dir/reference/$name.png"
    local mask="$e2e_dir/reference/$name.mask.png" diff="$build/e2e-ref-$name-diff.png"
    local verdict="" status=0
    rm -f "$diff"
    if [[ "${DRAV_E2E_REWRITE_REFERENCES:-0}" == 1 ]]; then
        local shots=() i
        for i in $(seq 9); do
            [[ $i -eq 1 ]] || sleep 0.5
            screenshot "$tmp/still-$i.png"
            shots+=("$tmp/still-$i.png")
        done
        verdict="$(python3 "$e2e_dir/refimage.py" --moving "$tmp/mask.png" "${shots[@]}")" || status=$?
        [[ $status -eq 0 ]] || fail "$name: the screen does not hold still: $verdict"
        mkdir -p "$e2e_dir/reference"
        cp "${shots[0]}" "$ref"
        cp "${shots[0]}" "$actual"
        if [[ "$verdict" == 0.0%* ]]; then rm -f "$mask"; else cp "$tmp/mask.png" "$mask"; fi
        echo "$name: reference rewritten ($ref; $verdict)"
        return 0
    fi
    [[ -s "$ref" ]] || fail "$name: no reference picture $ref (DRAV_E2E_REWRITE_REFERENCES=1 writes it)"
    local mask_args=()
    [[ ! -e "$mask" ]] || mask_args=(--mask-file "$mask")
    for attempt in 1 2 3 4; do
        [[ $attempt -eq 1 ]] || sleep 1
        screenshot "$actual"
        status=0
        verdict="$(python3 "$e2e_dir/refimage.py" "$actual" "$ref" "$diff" "${mask_args[@]}" "$@")" || status=$?
        [[ $status -ne 2 ]] || fail "$name: the screenshot cannot be compared with $ref"
        [[ $status -ne 0 ]] || break
    done
    echo "$name: $verdict"
    [[ $status -eq 0 ]] || fail "$name: the screen differs from its reference $ref; the differences: $diff"
}
# A picture of a step that nothing compares, for a person to look at: taken (by the
# script's own shot) only with DRAV_E2E_SHOTS=1. Each costs a capture of the window
# and a PNG written by the build's drav_xshot, seconds on a busy machine.
step_shot() { if [[ "${DRAV_E2E_SHOTS:-0}" == 1 ]]; then shot "$@"; fi; }
# The screen settles one frame after the input that changed it.
settle() { sleep 0.4; }

# True when the leak check at exit failed in the sanitizer itself: its tracer thread
# crashed while stopping the program's threads (seen under heavy load with the
# driver's worker threads still ending). That is the tool's fault, not the game's: the
# program had ended its run, and no leak or memory error was reported.
sanitizer_tracer_crashed() {
    grep -q '^Tracer caught signal' "$1" && grep -q 'LeakSanitizer has encountered a fatal error' "$1" &&
        ! grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' "$1"
}

# A click on the menu's last row chooses Quit: the program must end with status 0
# and no sanitizer report.
# Back from a game, the menu is waited for first (by the screen log, when it is on): on a
# busy machine it can take longer to come back than a fixed pause.
quit_by_mouse() {
    if screen_log_on && [[ -n "$(top_screen_line)" ]]; then
        wait_top_screen "screen: MainMenu" || true  # the click below tells
    fi
    xdotool mousemove --window "$window" $((W / 2)) $((top + 5 * 46 + 23)) click 1
    for _ in $(seq "$(bound 300)"); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then fail "Quit did not end the program"; fi
    set +e
    wait "$game_pid"
    status=$?
    set -e
    game_pid=""
    cat "$tmp/err"
    if [[ $status -ne 0 ]] && sanitizer_tracer_crashed "$tmp/err"; then
        echo "(the leak check's own tracer crashed after the program ended; no leak or error was reported)"
        status=0
    fi
    [[ $status -eq 0 ]] || fail "exit status $status after Quit"
    if grep -q "AddressSanitizer\|runtime error:" "$tmp/err"; then fail "sanitizer report"; fi
}

# Ends a game the way a player does, so that the game exits by itself and the leak
# checker runs at its exit (a killed game never gets that far): from the map or a
# battle Ctrl+Q and "y" lead back to the menu, the summary at the end of a game closes
# with a key; then Quit on the menu (quit_by_mouse). Needs the screen log.
leave_game_and_quit() {
    case "$(top_screen_line)" in
        "screen: GameOver"*) press Return ;;
        "screen: BattleUI")
            # A battle asks only at a member's turn that waits for a command: Ctrl+Q
            # again until the question shows.
            local asked=0
            for _ in $(seq 30); do
                log_mark
                press ctrl+q
                if log_wait '^battle: Leave the game' 2; then
                    asked=1
                    break
                fi
            done
            [[ $asked -eq 1 ]] || fail "the battle never asked whether to leave the game"
            press y
            ;;
        *)
            press ctrl+q
            press y
            ;;
    esac
    sleep 0.5
    quit_by_mouse
}

# From the village's start, after a new game: down the stairs to the cellars, through
# their two doors (and the text between them) to (24, 9) in the first room.
walk_into_first_cellar_room() {
    repeat 16 Up      # (36, 11), the stairs down
    press E
    sleep 0.5
    repeat 3 Up       # (23, 20); the cellar door above asks to be opened
    press Up
    press y
    repeat 2 Up       # through the door to (23, 18), where a text waits for a key
    press space
    repeat 5 Up       # (23, 13); the next door asks
    press Up
    press y
    press Up          # (23, 12)
    press Right       # (24, 12)
    repeat 3 Up       # (24, 9)
}

# From the first cellar room: walks at the rats, answering an encounter question with a
# fight, until the battle screen is on top (true), or gives up after 14 steps (false).
# Each key waits for the game's answer (a message, a step, the battle screen) before the
# next: on a busy machine a key sent on while the battle opens reaches its formation,
# where a cursor key moves the first member.
walk_at_the_rats() {
    local step
    for step in $(seq 14); do
        [[ "$(top_screen_line)" == "screen: BattleUI" ]] && return 0
        log_mark
        xdotool key f  # with no question asked, no command: the message line says so
        log_wait '^(message: |screen: BattleUI$)' 10 || true
        [[ "$(top_screen_line)" == "screen: BattleUI" ]] && return 0
        log_mark
        if [[ $step -le 8 ]]; then xdotool key Right; else xdotool key Up; fi
        log_wait '^(party: |message: |screen: BattleUI$)' 5 || true
    done
    [[ "$(top_screen_line)" == "screen: BattleUI" ]]
}

# Waits (at most 15 s, scaled) until the command after the first argument prints something
# other than it (changes_from) or the same (becomes), then one frame more: a screen
# under load can take longer than press's time to show what a key changed.
changes_from() {
    local before="$1"
    shift
    local i
    for ((i = 0; i < 75 * time_factor; i++)); do
        if [[ "$("$@")" != "$before" ]]; then sleep 0.2; return 0; fi
        sleep 0.2
    done
    return 1
}
becomes() {
    local want="$1"
    shift
    local i
    for ((i = 0; i < 75 * time_factor; i++)); do
        if [[ "$("$@")" == "$want" ]]; then return 0; fi
        sleep 0.2
    done
    return 1
}

# With the screen log on: the last "screen: <name>" line, and a wait (at most $2
# tenths of a second, 150 when not given, scaled, then one frame more) until it is the given one.
top_screen_line() {
    read_log_from 0
    local i
    for ((i = ${#log_lines[@]} - 1; i >= 0; i--)); do
        if [[ "${log_lines[i]}" == "screen: "* ]]; then
            echo "${log_lines[i]}"
            return 0
        fi
    done
}
wait_top_screen() {
    local i
    for ((i = 0; i < ${2:-150} * time_factor; i++)); do
        if [[ "$(top_screen_line)" == "$1" ]]; then sleep 0.2; return 0; fi
        sleep 0.1
    done
    return 1
}
# A key that opens the screen logged as $1 from the screen now on top. A key that
# reaches the game while it still moves a screen (a drag just ended, a box closing)
# is dropped by design, so when the top screen has not changed after a few seconds
# the key is pressed once more.
press_for_screen() {
    local want="$1" from
    shift
    from="$(top_screen_line)"
    press "$@"
    wait_top_screen "$want" 40 && return 0
    [[ "$(top_screen_line)" == "$from" ]] && press "$@"
    wait_top_screen "$want"
}

# The game's screen log: a game started with DRAV_LOG_SCREENS=1 (exported before
# start_game_to_menu) writes a line to $tmp/err for each new top screen
# ("screen: <view name>"), each message the battle or exploration screen shows
# ("battle: ...", "message: ...") and each battle turn that waits for a command
# ("view: <left> <top>", "turn: <x> <y> <name>", then "enemy: <x> <y> <name>" lines
# and one "hp: <hit points> <maximum> <name>" line per party fighter), each refresh of
# the inventory screen ("inventory: <member name, ground or shop> | <row> | ..."), the
# lines a conversation partner says ("talk: ...") and the entries of the quest list
# ("quest: <title>: <status>"), and on the exploration screen the party's state
# whenever it changes ("party: level <id> cell <x> <y> gold <n>", then "member: <slot>
# hp <now> <max> <name>" lines); each message or question box says its text ("box: <text>").
# log_mark remembers how much of it has been read; log_since prints what came after.
log_from=0
# $tmp/err without the screen log's lines: what the game itself reported.
game_report() { grep -v -E '^(screen|message|battle|view|turn|enemy|hp|inventory|talk|quest|party|member|box): ' "$tmp/err" || true; }
# The complete lines of $tmp/err after the first $1 (the game may be writing the last
# one), in the array log_lines. Bash alone, as are log_mark, log_wait and
# top_screen_line: they poll, and on a busy machine every process a poll starts
# costs more than the poll itself.
read_log_from() {
    mapfile -s "$1" log_lines <"$tmp/err"
    local n=${#log_lines[@]}
    if ((n > 0)) && [[ "${log_lines[n - 1]}" != *$'\n' ]]; then unset 'log_lines[n - 1]'; fi
    log_lines=("${log_lines[@]%$'\n'}")
}
log_mark() {
    read_log_from 0
    log_from=${#log_lines[@]}
}
log_since() { tail -n +$((log_from + 1)) "$tmp/err"; }
# True when a line after the mark matches the extended regular expression $1.
log_has() {
    local line
    read_log_from "$log_from"
    for line in "${log_lines[@]}"; do
        if [[ "$line" =~ $1 ]]; then return 0; fi
    done
    return 1
}
# Waits (at most $2 seconds, 30 when not given, scaled) for a line after the mark that
# matches the extended regular expression $1; leaves the first such line in $log_line.
# Fails when the game ends; returns 1 when the time is up.
log_wait() {
    local pattern="$1" deadline=$((SECONDS + ${2:-30} * time_factor)) line
    while true; do
        read_log_from "$log_from"
        for line in "${log_lines[@]}"; do
            if [[ "$line" =~ $pattern ]]; then
                log_line="$line"
                return 0
            fi
        done
        ((SECONDS <= deadline)) || return 1
        kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended while waiting for '$pattern'"; }
        sleep 0.1
    done
}

# Hands a battle that has begun to the computer: q, yes and a tactic (default o,
# offensively), each key sent once the game has taken the one before: q when a turn
# waits for a command, y when the question shows, the tactic when it is asked for.
# Keys sent at a fixed pace reached a busy game while the enemies' first moves still
# played, were dropped, and the battle then waited for ever. Looks for the turn from
# the caller's log mark (set it before the key that begins the fight); the mark is
# kept. Screenshots on failure go through the caller's `shot` when it has one.
computer_fights() {
    local tactic="${1:-o}" mark=$log_from
    log_wait '^turn: ' 60 || { declare -F shot >/dev/null && shot "no-turn"; fail "the battle never waited for a command"; }
    log_mark
    xdotool key q
    log_wait '^battle: Let the party fight on its own' 30 ||
        { declare -F shot >/dev/null && shot "no-question"; fail "q in battle asked nothing"; }
    log_mark
    xdotool key y
    log_wait '^battle: Fight \(o\)ffensively' 30 ||
        { declare -F shot >/dev/null && shot "no-tactics"; fail "no choice of tactics after y"; }
    xdotool key "$tactic"
    sleep 0.3
    log_from=$mark
}

# The party's state by the screen log: party_state prints the last "party:" line's
# "<level> <x> <y> <gold>" (empty before the first); member_hp <slot> the last hit
# points of that member, "<now> <max>".
party_state() {
    read_log_from 0
    local i f
    for ((i = ${#log_lines[@]} - 1; i >= 0; i--)); do
        if [[ "${log_lines[i]}" == "party: "* ]]; then
            read -ra f <<<"${log_lines[i]}"
            echo "${f[2]} ${f[4]} ${f[5]} ${f[7]}"
            return 0
        fi
    done
}
member_hp() { grep "^member: $1 hp " "$tmp/err" | tail -n1 | awk '{print $4, $5}'; }
# Waits (at most $2 seconds, 30 when not given, scaled) for the party to stand on level
# <level> at cell <x> <y>, given as "$1" = "<level> <x> <y>"; fails with where it stands.
wait_party_at() {
    local want="$1" deadline=$((SECONDS + ${2:-30} * time_factor)) now=""
    while ((SECONDS <= deadline)); do
        now="$(party_state)"
        [[ "${now% *}" == "$want" ]] && return 0
        kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the program ended while waiting for the party at $want"; }
        sleep 0.1
    done
    fail "the party is not at level/cell $want but at ${now% *} (by the screen log)"
}

# Ctrl+S on the exploration screen of the game in $tmp/game, waited for by the game's
# own word ("Game saved.", which it says once the files are written; at most 30 s,
# scaled): the game file and each further file given (a level's state, by its name in
# Saved/) must then have been rewritten. $1 names the moment in a failure. Needs the
# screen log.
save_by_ctrl_s() {
    local what="$1" files=("Savegame.g0" "${@:2}") before=() i
    for i in "${!files[@]}"; do before[i]="$(stat -c %y "$tmp/game/Saved/${files[i]}" 2>/dev/null || true)"; done
    # The map takes a command only once the turn a closed screen left it has run: on a
    # busy machine that can outlast the pause after the last key, and Ctrl+S is then
    # dropped as any key is. A key sent again is taken (a second save only writes
    # the same files once more).
    local try
    for try in 1 2 3; do
        log_mark
        xdotool key ctrl+s
        log_wait '^message: Game saved' 10 && break
        ((try < 3)) || { cat "$tmp/err"; fail "Ctrl+S wrote no save ($what)"; }
    done
    for i in "${!files[@]}"; do
        [[ -e "$tmp/game/Saved/${files[i]}" && "$(stat -c %y "$tmp/game/Saved/${files[i]}")" != "${before[i]}" ]] ||
            { cat "$tmp/err"; fail "the game said it saved, but ${files[i]} was not written ($what)"; }
    done
}

# From the main menu, continues the game in the chooser's first slot and requires the
# exploration screen with the party where it was saved: $1 is "level <id> cell <x> <y>".
continue_first_game_at() {
    press Down
    press_to_screen Return  # the chooser, on slot 0
    log_mark
    xdotool key Return      # continue it
    log_wait '^screen: ' 30 || fail "continuing the saved game showed no screen"
    [[ "$log_line" == "screen: MainView" ]] || { cat "$tmp/err"; fail "continuing the saved game showed $log_line, not the exploration screen"; }
    log_wait '^party: ' 30 || fail "the loaded game shows no party"
    [[ "$log_line" == "party: $1 "* ]] || fail "the loaded party stands elsewhere than where it was saved: $log_line"
}

# Waits for an error box of the game in $game_pid (another mapped window titled
# "Dravimoor" than $window) and sets $box to its id; fails naming $1 when the program
# ends first, or when no box comes within the bound.
wait_for_box() {
    box=""
    for _ in $(seq "$(bound 300)"); do
        box="$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Dravimoor\":" {print $1}' | while read -r id; do
            [[ $((id)) -eq $((window)) ]] && continue
            xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && { echo "$id"; break; }
        done)"
        [[ -n "$box" ]] && return 0
        kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/err"; fail "the program ended on $1"; }
        sleep 0.1
    done
    cat "$tmp/err"
    fail "no error box within $(bound 30) s"
}
