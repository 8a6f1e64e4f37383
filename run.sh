#!/usr/bin/env bash
# Sets up, builds the game and its data packs (release), and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAV_TESTS=OFF
cmake --build build
exec ./build/dravimoor "$@"
