#!/usr/bin/env bash
# The built program opens the three packs beside it and counts their entries; with
# no packs it reports the failure and exits non-zero. The pack writer gives the
# same bytes for the same content.
# Arguments: build dir, source dir.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# In place: the packs the build made.
out="$("$build/dravimoor" 2>&1)" || fail "exit status $? with the built packs: $out"
echo "$out"
for pack in Dravimoor DravimoorSFX DravimoorGFX; do
    grep -qxF "Opening $build/data/$pack.dat." <<<"$out" || fail "no 'Opening' line for $pack.dat"
done
grep -qE '^Initialized datapacks with [1-9][0-9]* files$' <<<"$out" || fail "no entry count line"

# A copy of the program with an empty data folder.
mkdir -p "$tmp/game/data" "$tmp/game/Saved"
cp "$build/dravimoor" "$tmp/game/"
set +e
out="$("$tmp/game/dravimoor" 2>&1)"
status=$?
set -e
echo "$out"
[[ $status -ne 0 ]] || fail "exit status 0 without packs"
grep -qF "Failed to load datapacks." <<<"$out" || fail "no 'Failed to load datapacks.' message"
grep -qF "Initialized datapacks with 0 files" <<<"$out" || fail "no zero entry count"

# A broken settings file stops start-up with its message.
cp "$build/data/"*.dat "$tmp/game/data/"
printf '{ "Audio": ' >"$tmp/game/Saved/config.json"
set +e
out="$("$tmp/game/dravimoor" 2>&1)"
status=$?
set -e
[[ $status -ne 0 ]] || fail "exit status 0 with a broken config.json"
grep -qF "Syntax error in config.json." <<<"$out" || fail "no syntax error message: $out"

# The pack writer is reproducible.
"$build/tools/drav_pack" "$tmp/a" "$src/content" >/dev/null
"$build/tools/drav_pack" "$tmp/b" "$src/content" >/dev/null
for pack in Dravimoor DravimoorSFX DravimoorGFX; do
    cmp "$tmp/a/$pack.dat" "$tmp/b/$pack.dat" || fail "$pack.dat differs between two runs"
done
echo "OK"
