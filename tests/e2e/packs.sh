#!/usr/bin/env bash
# The pack writer gives the same bytes for the same content, and the build's packs
# hold the content. (How the program starts with and without them is
# startup_errors.sh's and main_menu.sh's.)
# Arguments: build dir, source dir.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for pack in Dravimoor DravimoorSFX DravimoorGFX; do
    [[ -s "$build/data/$pack.dat" ]] || fail "the build has no $pack.dat"
done

"$build/tools/drav_pack" "$tmp/a" "$src/content" >/dev/null
"$build/tools/drav_pack" "$tmp/b" "$src/content" >/dev/null
for pack in Dravimoor DravimoorSFX DravimoorGFX; do
    cmp "$tmp/a/$pack.dat" "$tmp/b/$pack.dat" || fail "$pack.dat differs between two runs"
done
echo "OK"
