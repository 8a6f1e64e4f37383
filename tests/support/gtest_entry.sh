#!/usr/bin/env bash
# Runs one GoogleTest program as a CTest entry. A program that passes but skipped a
# test (GTEST_SKIP: the machine lacks what the test needs) exits 77, which CTest
# reports as skipped, so the skip shows in its log instead of passing for a run.
# Arguments: the program and its arguments.
set -uo pipefail
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [[ $status -eq 0 ]] && grep -q '^\[  SKIPPED \]' "$out"; then
    echo "Skipped:"
    grep '^\[  SKIPPED \]' "$out"
    exit 77
fi
exit "$status"
