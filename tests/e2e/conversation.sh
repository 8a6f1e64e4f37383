#!/usr/bin/env bash
# Talking by real input: a new game walks from the start (36, 27) to Reeve Aldmar on
# the square (33, 25), talks to her with 't' and Left, asks for work, takes her
# errand and says goodbye. The quest list ('q') then shows the errand where it was
# empty before, and the save holds it. Screenshots of the conversation and of the
# quest list are left in the build folder (e2e-conversation.png,
# e2e-conversation-quests.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

window_hash() { screen_hash 0 0 "$W" "$H"; }
# The quest list's text area (below its header).
quests_hash() { screen_hash 30 56 600 200; }

export DRAV_LOG_SCREENS=1  # new_party waits for each screen instead of a fixed time
start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout

new_party "Talkers"

# --- Before: an empty quest list --------------------------------------------------------
press q
no_quests="$(quests_hash)"
press space

# --- Walk to the reeve and talk ---------------------------------------------------------
press Up
press Up
press Left
press Left
village="$(window_hash)"
press t
press Left
changes_from "$village" window_hash || { cat "$tmp/err"; fail "talking to the reeve opened no conversation"; }
talk="$(window_hash)"
screenshot "$build/e2e-conversation.png"
press Return  # "Is there any work for us here?"
changes_from "$talk" window_hash || fail "the first answer did not lead on"
press Return  # "We will go."
press Down
press Return  # "We are on our way."
sleep 0.5
game_report | grep -q "failed" && { cat "$tmp/err"; fail "a conversation script failed"; }

# --- After: the errand is in the quest list ---------------------------------------------
press q
sleep 0.3
changes_from "$no_quests" quests_hash || fail "the quest list is still empty after taking the reeve's errand"
screenshot "$build/e2e-conversation-quests.png"
press space

# --- The save keeps it ------------------------------------------------------------------
press ctrl+s
sleep 1
grep -a -q "Scripts/Quests/ReevesErrand.lua" "$tmp/game/Saved/Savegame.g0" \
    || fail "the saved game does not hold the reeve's errand"

press ctrl+q
press y
sleep 1
quit_by_mouse
