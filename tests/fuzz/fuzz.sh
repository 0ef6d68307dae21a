#!/usr/bin/env bash
# Builds the fuzz harnesses with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for the given time.
#
#   tests/fuzz/fuzz.sh SECONDS [HARNESS...]     (all harnesses when none is named)
#
# Each campaign keeps its corpus in build-fuzz/corpus/<harness>/ (started from the seed corpus and
# the seeds kept in tests/fuzz/seeds/<harness>/)
# and writes inputs that failed as build-fuzz/findings/<harness>/crash-* (or leak-, timeout-,
# oom-). Copy a finding into tests/fuzz/regressions/<harness>/ once it is fixed, so that the
# normal test suite replays it. Other options for libFuzzer go in FUZZ_OPTIONS; a full campaign
# runs past its first find in fork mode (FUZZ_OPTIONS="-fork=1 -ignore_crashes=1"). In any mode a
# harness whose run failed or left new crash, leak, timeout or oom files prints FOUND with their
# names, and the script then fails. After each harness a line gives the inputs it ran and its
# coverage: the code edges its inputs reached, of every edge the build instrumented.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac
if ! [[ "${1:-}" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tests/fuzz/fuzz.sh SECONDS [HARNESS...]   (--help says more)" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
seconds="$1"
shift
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(datafile savedgame playback png gif jpeg vector skeleton json dstext ini csv debugpacket httpanswer bytecode)

# clang and its sanitizer runtimes, besides what the normal build needs.
source scripts/setup.sh
RUNNER_PACKAGES+=(clang libclang-rt-dev)
runner_install_packages

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
flags+=" -fsanitize=fuzzer-no-link"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNNER_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELEASE="" -DCMAKE_CXX_FLAGS_RELEASE="" >/dev/null
jobs="${FUZZ_JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}"
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz-$h" "fuzz-seeds-$h"); done
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The limit on one input's wall time. The harnesses that start a game for every input (bytecode,
# debugpacket) take about half a second of processor time each under the sanitizers, and a loaded
# machine stretches that past ten seconds of wall time with no input to blame.
timeout_of() { case "$1" in bytecode|debugpacket) echo 60 ;; *) echo 10 ;; esac; }
status=0
for h in "${harnesses[@]}"; do
  corpus=build-fuzz/corpus/$h
  findings=build-fuzz/findings/$h
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "build-fuzz/fuzz/seeds/$h")
  [ -d "tests/fuzz/seeds/$h" ] && inputs+=("tests/fuzz/seeds/$h")
  [ -d "tests/fuzz/regressions/$h" ] && inputs+=("tests/fuzz/regressions/$h")
  echo "== $h: ${seconds}s"
  # Findings of earlier campaigns stay; this one's are the files it adds. Fork mode
  # (-fork=N -ignore_crashes=1) saves a crash and goes on, and ends with 0: the files tell.
  before=$(ls "$findings")
  failed=0
  # The heap limit stands for the image cap: no input may make a loader ask for more.
  build-fuzz/bin/fuzz-$h -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -timeout="$(timeout_of "$h")" -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" ${FUZZ_OPTIONS:-} \
    "${inputs[@]}" 2> "$findings/log.txt" || failed=1
  # slow-unit-* files only name slow inputs: not failures.
  found=$(comm -13 <(echo "$before" | sort) <(ls "$findings" | sort) | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ' || true)
  if [ "$failed" -ne 0 ] || [ -n "$found" ]; then
    echo "   FOUND: see $findings/ (${found:-no input saved; see log.txt})"
    status=1
  fi
  { grep -E "^stat::number_of_executed_units|^Done" "$findings/log.txt" || true; } | tr "\n" " "
  # The edges of the last status line, of the counters the build gave the program.
  edges=$(grep -o ' cov: [0-9]*' "$findings/log.txt" | tail -1 | tr -dc '0-9' || true)
  total=$(sed -n 's/^INFO: Loaded [0-9]* modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' "$findings/log.txt" | head -1)
  if [ -n "$edges" ] && [ -n "$total" ] && [ "$total" -gt 0 ]; then
    awk -v e="$edges" -v t="$total" 'BEGIN { printf "coverage: %d of %d edges (%.1f %%)", e, t, 100 * e / t }'
  fi
  echo
done
exit $status
