#!/usr/bin/env bash
# Sets up, builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/, and runs each for the given time.
#
#   ./fuzz.sh [seconds] [target...]    default: 30 seconds, every fuzz/<target>.cpp
#
# A target fails on a crash, a failed check, a sanitizer report, an input taking
# more than 10 seconds (run once more alone, so that a stalled machine is not
# taken for a hang) or a process above 2048 MB. Each run starts from the seeds
# in fuzz/corpus/<target>/ (never written to) and uses fuzz/<target>.dict when there
# is one; its log and any input that failed stay in build-fuzz/runs/<target>/.
# Targets run side by side, DRAV_JOBS at a time (default: all cores); a line per
# target tells how it went. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

seconds=30
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
    for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
for t in "${targets[@]}"; do
    if [[ ! -f "fuzz/$t.cpp" ]]; then
        echo "fuzz.sh: no fuzz target '$t' (there is no fuzz/$t.cpp)" >&2
        exit 2
    fi
done

./tools/setup.sh fuzz
build=build-fuzz
jobs="${DRAV_JOBS:-$(nproc)}"
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
# The build's output goes to a log, shown only when it fails, so that the lines
# below are all a full test run prints after its test summary.
mkdir -p "$build"
log="$build/build.log"
echo "fuzz: building with clang in $build: ${targets[*]}"
# -O1 with line tables only, as fuzzing builds usually are: fast enough to fuzz,
# stacks with file and line, and a much cheaper build than -O2 -g.
opt="-O1 -gline-tables-only -DNDEBUG"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$opt" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt" \
    -DDRAV_FUZZ=ON -DDRAV_SANITIZE=OFF -DDRAV_TESTS=OFF &&
    cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"; } >"$log" 2>&1; then
    tail -n 100 "$log" >&2
    echo "fuzz: the build failed (whole log in $log)" >&2
    exit 1
fi

# Reports go to libFuzzer's copy of standard error; leaks count as failures. Their
# stacks name files and lines through the symbolizer of clang 19's own LLVM (an
# older one on the PATH may not read its debug information).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0
if [[ -x /usr/lib/llvm-19/bin/llvm-symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
    local t=$1
    local dir="$build/runs/$t"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/artifacts/")
    if [[ -f "fuzz/$t.dict" ]]; then args+=(-dict="fuzz/$t.dict"); fi
    # New inputs go to the run's own corpus; the seeds are only read.
    local corpora=("$dir/corpus")
    if [[ -d "fuzz/corpus/$t" ]]; then corpora+=("fuzz/corpus/$t"); fi
    local rc=0
    # The outer limit only catches a fuzzer that stops answering altogether.
    timeout --kill-after=30 "$((seconds + 300))" \
        "$build/fuzz/fuzz_$t" "${args[@]}" "${corpora[@]}" >"$dir/log" 2>&1 || rc=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n1)
    local timed_out
    timed_out=$(find "$dir/artifacts" -name 'timeout-*' | head -n1)
    if ((rc == 0)) && ! grep -q -E '^(==[0-9]+==ERROR|SUMMARY: )' "$dir/log"; then
        echo "fuzz $t: ok (${runs:-?} runs in ${seconds} s)"
    elif ((rc == 70)) && [[ -n "$timed_out" ]] &&
        "$build/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 "$timed_out" >"$dir/recheck.log" 2>&1; then
        # A busy machine can stall a process for seconds; a real hang repeats when
        # its input is run again on its own.
        echo "fuzz $t: ok (${runs:-?} runs; one input went past 10 s but passes alone: the machine stalled)"
    else
        echo "fuzz $t: FAILED (exit $rc; log and input in $dir)"
        for unit in "$dir"/artifacts/*; do
            if [[ -f "$unit" ]]; then echo "  run again with: $build/fuzz/fuzz_$t $unit"; fi
        done
        echo "$rc" >"$dir/failed"
    fi
}

for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    run_target "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
    if [[ -f "$build/runs/$t/failed" ]]; then failed+=("$t"); fi
done
for t in "${failed[@]}"; do
    log="$build/runs/$t/log"
    echo "---- fuzz $t: from $log ----"
    # The report starts at the first error line; without one, the log's end helps most.
    first=$(grep -n -m1 -E 'ERROR|runtime error|fuzz check failed|fuzz: |ALARM|out-of-memory|SUMMARY' "$log" | cut -d: -f1 || true)
    if [[ -n "$first" ]]; then
        tail -n "+$first" "$log" | head -n 80
    else
        tail -n 40 "$log"
    fi
done
if ((${#failed[@]} > 0)); then
    echo "fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
