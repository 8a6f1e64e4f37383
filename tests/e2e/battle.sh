#!/usr/bin/env bash
# A battle by real input: a new party goes down to the cellars and into the first
# room, where a hostile group lives; the party walks at it until the battle screen
# opens (its formation panel along the top, where the exploration screen is black), places its fighters (Enter), and its first fighter strikes or ends its turn
# with the keys. Screenshots are left in the build folder (e2e-battle*.png).
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_start "$@"

make_game_with_packs "$tmp/game"

shot() { "$build/tools/drav_xshot" "$build/e2e-$1.png" "$window"; }
# The share (in percent) of the right half of the window's top row drawn in the
# border colour of the battle's formation panel (black on the exploration screen).
formation_share() {
    "$build/tools/drav_xshot" "$tmp/band.png" "$window"
    python3 - "$tmp/band.png" "$H" <<'PY'
import struct, sys, zlib
path, height = sys.argv[1], int(sys.argv[2])
data = open(path, 'rb').read()
pos, idat, w, h, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    chunk = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', chunk[:10])
    elif kind == b'IDAT':
        idat += chunk
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
rows = []
i = 0
for _ in range(h):
    f = raw[i]; line = bytearray(raw[i + 1:i + 1 + stride]); i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
hits = total = 0
row = rows[0]
for x in range(w // 2, w - 4):
    total += 1
    r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
    hits += abs(r - 0x6A) <= 6 and abs(g - 0x54) <= 6 and abs(b - 0x30) <= 6
print(hits * 100 // total)
PY
}

start_game_to_menu "$tmp/game/dravimoor"
find_menu_layout
new_party "Brawlers"
press Escape

exploring="$(formation_share)"
[[ "$exploring" -lt 50 ]] || { shot battle-exploring; fail "the exploration screen shows the formation's colour ($exploring %)"; }

# --- Down to the cellars and into the first room (as in inventory.sh) ---------------------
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

# --- Toward the group until the battle begins --------------------------------------------------
in_battle=0
for step in $(seq 14); do
    if [[ "$(formation_share)" -ge 80 ]]; then in_battle=1; break; fi
    # An encounter question is answered with a fight; any other prompt moves on.
    press f
    if [[ "$(formation_share)" -ge 80 ]]; then in_battle=1; break; fi
    if [[ $step -le 8 ]]; then press Right; else press Up; fi
done
shot battle-formation
[[ $in_battle -eq 1 ]] || fail "no battle screen after walking at the cellar's group"

# --- Formation, then the first commands ---------------------------------------------------------
press Return      # the fight begins
sleep 1
shot battle-begun
for _ in $(seq 6); do
    press Right   # toward the group: a step, or a blow at whoever stands there
    press space   # the turn ends
done
shot battle-fought
kill -0 "$game_pid" 2>/dev/null || { cat "$tmp/out" "$tmp/err"; fail "the game ended during the battle"; }
grep -q "AddressSanitizer\|runtime error" "$tmp/err" && { cat "$tmp/err"; fail "a sanitizer report during the battle"; }
echo "battle screen opened and commands taken"
