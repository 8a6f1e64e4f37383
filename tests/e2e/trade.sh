#!/usr/bin/env bash
# Trading and hiring by real input: a new party (given 5000 gold and a short sword by a
# test-only village script as the game begins) walks from the square to Brann the
# smith, talks to him (t, Up), asks for his wares, buys the first of them (Enter, y),
# sells the first member's short sword (1, Down, Down, s, y; its row is gone) and
# leaves. The smith must offer the price the trading rules give for a short sword
# (its value, his SellPriceMultiplier and the trader's Trading skill), and the purse
# must hold exactly 5000 less the asked purchase price plus that, by the gold the
# exploration screen states in the screen log. It then walks to Varro the broker, asks who is for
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
        ptyAddToInventory("Short sword", "Short sword", 0)\
        loadInterface("PartyCharacters_lnLkkKJg")\
        local skills = {}\
        for slot = 0, 7 do skills[#skills + 1] = math.floor(ptyGetCharacterSkill(slot, "Trading")) end\
        levShowMessage("trading skills: " .. table.concat(skills, " "), false)' "$village" >"$tmp/overlay/Scripts/Levels/Village.lua"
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
row_before="$(hired_row_hash)"
log_wait '^message: trading skills: ' 30 || die "the test's village script did not state the trading skills"
# (The message line may carry the village's greeting after it.)
[[ "$log_line" =~ trading\ skills:\ ([0-9]+(\ [0-9]+)*) ]] || die "no trading skills in: $log_line"
read -r -a trading <<<"${BASH_REMATCH[1]}"
[[ "$(party_state)" == *" 5000" ]] || die "the party does not start with the 5000 gold of the test's script: $(party_state)"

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
log_wait '^box: ' 20 || die "buying asked nothing"
[[ "$log_line" =~ ^box:\ That\ costs\ ([0-9]+)\ gold\ pieces\. ]] || die "the smith did not offer his first item: $log_line"
bought_for="${BASH_REMATCH[1]}"
log_wait '^screen: ' 20 || die "no question box"
[[ "$log_line" == "screen: MultiChoiceQuestionBox" ]] || die "the smith's offer came as $log_line"
press y       # Yes
await_screen Inventory
shot trade-bought
press 1       # the first member's page: Apple, Trail rations, Short sword, the bought item
press Down
press Down    # the short sword
[[ "$(list_row_hash 3)" != "$(list_row_hash 4)" ]] || die "the backpack has no fourth item"
log_mark
press s
log_wait '^box: ' 20 || die "selling asked nothing"
[[ "$log_line" =~ ^box:\ I\'d\ pay\ ([0-9]+)\ gold\ pieces\ for\ that\.\.\.\ Okay\?\ \(y/N\) ]] ||
    die "the smith would not buy the short sword: $log_line"
sold_for="${BASH_REMATCH[1]}"
# The rules' price: the smith pays his SellPriceMultiplier times what the trader's
# Trading skill s gets for the sword's value v: with t = (s - 100) / 50, v x 0.2 / (1 - t)
# when t <= 0, else v x ((1 - 1 / (t + 1)) x 0.8 + 0.2), at least 1, each step truncated.
# The smith deals with the party's active member, the first of a new party (the
# members' skills were stated as the game began).
want="$(python3 - "$src/content/Configs/Items.json" "$src/content/Configs/Shops.json" "${trading[@]}" <<'PY'
import json, math, sys
items = json.load(open(sys.argv[1]))["BaseItemData"]
value = next(b["Price"] for b in items if b.get("Name") == "Short sword")
multiplier = json.load(open(sys.argv[2]))["Shopkeepers"]["Smith"]["SellPriceMultiplier"]
s = int(sys.argv[3])
t = (s - 100) / 50
x = value * 0.2 / (1 - t) if t <= 0 else value * ((1 - 1 / (t + 1)) * 0.8 + 0.2)
print(math.trunc(multiplier * math.trunc(max(1.0, x))))
PY
)"
[[ "$sold_for" == "$want" ]] || die "the smith offers $sold_for gold for a short sword; the trading rules give $want (Trading ${trading[*]})"
log_wait '^screen: ' 20 || die "no question box"
[[ "$log_line" == "screen: MultiChoiceQuestionBox" ]] || die "the smith's offer came as $log_line"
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
want_gold=$((5000 - bought_for + sold_for))
for _ in $(seq "$(bound 100)"); do
    [[ "$(party_state)" != *" $want_gold" ]] || break
    sleep 0.2
done
[[ "$(party_state)" == *" $want_gold" ]] ||
    die "after buying for $bought_for and selling for $sold_for the purse is not $want_gold: $(party_state)"
echo "bought for $bought_for, sold the short sword for $sold_for (Trading ${trading[*]})"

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
log_wait '^message: .* joins the party for [0-9]+ gold pieces and will be paid [0-9]+ gold pieces a day\.' 20 ||
    die "the message line did not tell of the hire"

press ctrl+q
press y
sleep 1
quit_by_mouse
