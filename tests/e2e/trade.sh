#!/usr/bin/env bash
# Trading and hiring by real input: a new party (given 5000 gold and a short sword by a
# test-only village script as the game begins) walks from the square to Brann the
# smith, talks to him (t, Up), asks for his wares, buys the first of them (Enter, y),
# sells the first member's short sword (1, Down, Down, s, y; its row is gone) and
# leaves; the gold shown on the exploration screen has changed. It then walks to Varro the broker, asks who is for
# hire and hires the first mercenary (h); back on the exploration screen a panel
# under the party's shows the mercenary where the logo was. The game's screen log
# (DRAV_LOG_SCREENS=1) says which screen is on top. Screenshots are left in the build
# folder (e2e-trade*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

# Test only: the village script, as the game has it, that also fills the party's purse and
# puts a short sword (a weapon the smith buys) into the first member's backpack as the
# game begins, so that buying and selling do not hang on the smith's random stock.
make_game_copy "$tmp/game"
mkdir -p "$tmp/overlay/Scripts/Levels"
village="$src/content/Scripts/Levels/Village.lua"
grep -q '^    if firstVisit then$' "$village" || fail "Village.lua has no first-visit branch to add to"
sed '/^    if firstVisit then$/a\
        ptySetMoney(5000)\
        ptyAddToInventory("Short sword", "Short sword", 0)' "$village" >"$tmp/overlay/Scripts/Levels/Village.lua"
make_packs_with_overlay "$tmp/game" "$tmp/overlay"

shot() { screenshot "$build/e2e-$1.png"; }
die() { tail -n 30 "$tmp/err" >&2; shot trade-failed; fail "$@"; }
# Steps, one key each, with time for each turn.
walk() { xdotool key --delay 300 "$@"; sleep 1; }
# The exploration screen's layout (as the game computes it): the gold line of the
# clock box, and the row under the party's panels where hired characters show.
layout() {
    b=$((W * 80 / 800 > 92 ? W * 80 / 800 : 92))
    d=$((H * 125 / 600))
    A=$((W - 4 * b))
    mh=$((((H - 215) / 32 + 1) * 32))
    e=$((H * 133 / 600))
    t=$((mh - e + 7))
}
gold_hash() { screen_hash $((A - 5 + 2 * b + 7)) $((t + 7 + 57)) $((2 * b - 14)) 19; }
hired_row_hash() { screen_hash $((A - 5)) $((5 + 2 * d)) "$b" $((t - 5 - 2 * d - 2)); }
# Row n of the item list on the inventory screen (rows of 19 pixels from (423, 76)).
list_row_hash() { screen_hash 423 $((76 + 19 * $1)) 517 19; }
# Waits for the screen named $1 to come on top.
await_screen() { log_wait "^screen: $1\$" 30 || die "no $1 screen"; }

export DRAV_LOG_SCREENS=1 DRAV_SEED=7
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
layout
new_party "Traders"
gold_before="$(gold_hash)"
row_before="$(hired_row_hash)"

# --- To the smith, and his wares ---------------------------------------------------------------
walk Up Up Up Up Up
walk Left Left Left Left Left Left Left Left Left Left Left Left Left
walk Left Left Left Left Left Left Left Left Left Left Left Left Left
walk Up Up Up Right Right Right  # (13, 19), below the smith
log_mark
press t
press Up
await_screen Conversation
shot trade-smith
log_mark
press Return  # "Show us what you have for sale."
await_screen Inventory
shot trade-shop

# --- Buy the first of his wares, then sell one of ours -------------------------------------------
log_mark
press Return
log_wait '^screen: ' 20 || die "buying asked nothing"
[[ "$log_line" == "screen: MultiChoiceQuestionBox" ]] || die "the smith did not offer his first item ($log_line)"
press y       # Yes
await_screen Inventory
shot trade-bought
press 1       # the first member's page: Apple, Trail rations, Short sword, the bought item
press Down
press Down    # the short sword
[[ "$(list_row_hash 3)" != "$(list_row_hash 4)" ]] || die "the backpack has no fourth item"
log_mark
press s
log_wait '^screen: ' 20 || die "selling asked nothing"
[[ "$log_line" == "screen: MultiChoiceQuestionBox" ]] || die "the smith would not buy the short sword ($log_line)"
press y       # Yes
await_screen Inventory
sleep 0.3
shot trade-sold
# The sword's row went: the list is one row shorter, its fourth row as empty as the fifth.
[[ "$(list_row_hash 3)" == "$(list_row_hash 4)" ]] || die "the short sword is still in the backpack"
log_mark
press Escape
log_wait '^screen: (MainView|Conversation)$' 20 || die "the shop did not close"
[[ "$log_line" == "screen: MainView" ]] || { press Escape; await_screen MainView; }
sleep 0.5
[[ "$(gold_hash)" != "$gold_before" ]] || die "the gold shown did not change after buying and selling"

# --- To the broker, and hire the first mercenary -------------------------------------------------
walk Down Left Left Left Down Down Down Down Down Down Down Down Down Down
walk Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right
walk Down Down Down Down Down Right Right Right Right Right Right Right Right Right Right Right Right Right
walk Down Down Left Down  # (37, 38), above the broker
log_mark
press t
press Down
await_screen Conversation
log_mark
press Return  # "Show us who is for hire."
await_screen HireMercenary
press h
sleep 0.5
shot trade-hired
log_mark
press Escape
log_wait '^screen: (MainView|Conversation)$' 20 || die "the hiring screen did not close"
[[ "$log_line" == "screen: MainView" ]] || { press Escape; await_screen MainView; }
sleep 0.5
shot trade-panels
[[ "$(hired_row_hash)" != "$row_before" ]] || die "no panel shows the hired mercenary"

press ctrl+q
press y
sleep 1
quit_by_mouse
