#!/usr/bin/env bash
# Sets up, builds the game and its data packs (release), and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAV_TESTS=OFF
# One compile job per core (DRAV_JOBS to change it): ninja's default of two more than
# that only slows a machine that is busy with other things.
cmake --build build -j "${DRAV_JOBS:-$(nproc)}"
exec ./build/dravimoor "$@"
