#!/usr/bin/env bash
# The pack writer gives the same bytes for the same content, and the build's packs
# hold the content: they are byte for byte what the writer makes of content/ and the
# generated files. (How the program starts with and without them is
# startup_errors.sh's and main_menu.sh's.)
# Arguments: build dir, source dir.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
e2e_folders "$@"

packs=(Dravimoor DravimoorSFX DravimoorGFX)
for pack in "${packs[@]}"; do
    [[ -s "$build/data/$pack.dat" ]] || fail "the build has no $pack.dat"
done
[[ -d "$build/gen" ]] || fail "the build has no generated files in $build/gen"

"$build/tools/drav_pack" "$tmp/a" "$src/content" "$build/gen" >/dev/null
"$build/tools/drav_pack" "$tmp/b" "$src/content" "$build/gen" >/dev/null
for pack in "${packs[@]}"; do
    cmp "$tmp/a/$pack.dat" "$tmp/b/$pack.dat" || fail "$pack.dat differs between two runs"
    cmp "$tmp/a/$pack.dat" "$build/data/$pack.dat" || fail "the build's $pack.dat does not hold what content/ and the generated files give"
done
echo "OK"
