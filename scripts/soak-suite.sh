#!/usr/bin/env bash
# soak-suite.sh [rounds [sanitizer-rounds]]
# Run before landing: the whole test suite as a busy CI machine runs it, several times in a row.
#   - the normal build's CTest suite (build/), `rounds` times (3 by default), pinned to two
#     cores with eight tests at once: taskset -c 0,1 ctest -j8;
#   - then the sanitizer build's one-process pass (build-asan/: each test program once with all
#     its tests in one process, as ./vq test runs it), `sanitizer-rounds` times (2 by default),
#     pinned to the same two cores.
# VNQ_SOAK_CORES names other cores than 0,1 (two of them, for a soak beside other work).
# The builds whose rounds run must be there, with every test program built (./vq test makes
# them). Every failure is reported with its output, and the output of each failing test or test
# program is kept in build/Testing/soak/<run>/, which each soak starts afresh. The exit status
# is 1 when anything failed.
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
# refuse and quoted, as vq says its refusals.
says=soak-suite
. "$here/scripts/messages.sh"
usage="scripts/soak-suite.sh [rounds [sanitizer-rounds]]   (3 and 2 by default; 0 skips; VNQ_SOAK_CORES=<cores>, 0,1 by default)"
# A word given empty, or VNQ_SOAK_CORES set empty, is no default: it is refused as what it is.
cores=${VNQ_SOAK_CORES-0,1}
at_once=8
rounds=${1-3}
sanitizer_rounds=${2-2}
if [ $# -gt 2 ]; then refuse 2 "$(quoted "$3") is one word too many" "$usage"; fi
for word in "$rounds" "$sanitizer_rounds"; do
  [[ $word =~ ^[0-9]{1,3}$ ]] || refuse 2 "$(quoted "$word") is no number of rounds (0 to 999)" "$usage"
done
# The cores are checked before anything runs: taskset would refuse them only in the first round,
# its complaint in that round's log.
if ! taskset -c "$cores" true 2>/dev/null; then
  refuse 2 "VNQ_SOAK_CORES $(quoted "$cores") is no list of this machine's cores as taskset -c takes it (such as 0,1 or 2-3; it has $(cat /sys/devices/system/cpu/online 2>/dev/null || nproc))" "$usage"
fi
rounds=$((10#$rounds)) sanitizer_rounds=$((10#$sanitizer_rounds))

build=$here/build
asan=$here/build-asan
# unbuilt_test_programs <tree>: the test programs of the tree's suite that are not built, one a
# line: until a program is built and has listed its tests, CTest lists it as one test,
# "<program>_NOT_BUILT", which fails.
unbuilt_test_programs() {
  { (cd "$1" && ctest -N) 2>/dev/null || true; } | sed -n 's/^ *Test *#[0-9]*: \(.*\)_NOT_BUILT$/\1/p'
}

# Only the trees whose rounds run: 0 rounds of one skip it, built or not. A tree configured but
# never built (as ./vq run leaves build/) holds a suite whose test programs are all missing.
trees=()
[ "$rounds" -eq 0 ] || trees+=("$build")
[ "$sanitizer_rounds" -eq 0 ] || trees+=("$asan")
for tree in "${trees[@]}"; do
  if [ ! -f "$tree/CTestTestfile.cmake" ]; then
    refuse 1 "no built tests in $tree; ./vq test builds them"
  fi
  unbuilt=$(unbuilt_test_programs "$tree")
  if [ -n "$unbuilt" ]; then
    refuse 1 "no built tests in $tree of the test programs ${unbuilt//$'\n'/, }; ./vq test builds them"
  fi
done
# The sanitizer build's pass is ./vq test's own (scripts/test-tree.sh).
if [ "$sanitizer_rounds" -gt 0 ] && [ ! -x "$here/scripts/test-tree.sh" ]; then
  refuse 1 "no scripts/test-tree.sh, which runs a build's tests as ./vq test does"
fi
kept=$build/Testing/soak
rm -rf "$kept"
mkdir -p "$kept"
failures=()

# keep_failed_tests <build tree> <folder>: the output of each test of the tree's last CTest run
# that failed or timed out, taken from Testing/Temporary/LastTest.log into the folder, one file
# per test (a "/" of the test's name becomes "_"); prints their names.
keep_failed_tests() {
  local temporary=$1/Testing/Temporary
  [ -s "$temporary/LastTestsFailed.log" ] || return 0
  awk -v folder="$2" '
    FNR == NR { name = $0; sub(/^[0-9]+:/, "", name); failed[name] = 1; next }
    /^[0-9]+\/[0-9]+ Testing: / {
      name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
      if (out != "") close(out)
      out = ""
      if (name in failed) {
        file = name; gsub(/\//, "_", file)
        out = folder "/" file ".log"
        print name
      }
    }
    out != "" { print > out }' "$temporary/LastTestsFailed.log" "$temporary/LastTest.log"
}

for ((round = 1; round <= rounds; round++)); do
  folder=$kept/round-$round
  mkdir -p "$folder"
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  started=$SECONDS
  status=0
  (cd "$build" && taskset -c "$cores" ctest -j "$at_once" --timeout 300) >"$folder/ctest.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "soak-suite: round $round of $rounds of the normal build's suite passed ($((SECONDS - started)) s)"
    continue
  fi
  mapfile -t names < <(keep_failed_tests "$build" "$folder")
  # No test named: CTest itself failed, as its own output says.
  [ ${#names[@]} -gt 0 ] || names=(ctest)
  for name in "${names[@]}"; do
    echo "== round $round: $name failed ($folder/${name//\//_}.log):"
    # Its last line ended, whether the log's did or not.
    sed '$a\' "$folder/${name//\//_}.log"
  done >&2
  echo "soak-suite: round $round of $rounds of the normal build's suite failed ($((SECONDS - started)) s): ${names[*]}" >&2
  failures+=("round $round: ${names[*]}")
done

for ((round = 1; round <= sanitizer_rounds; round++)); do
  folder=$kept/sanitizer-$round
  mkdir -p "$folder"
  rm -f "$asan/Testing/Temporary/LastTestsFailed.log"
  started=$SECONDS
  status=0
  # test-tree.sh's one-process pass runs three test programs per VNQ_JOBS: at least as many at
  # once as the normal build's rounds run tests.
  VNQ_JOBS=$(((at_once + 2) / 3)) taskset -c "$cores" "$here/scripts/test-tree.sh" "$asan" one-process >"$folder/run.log" 2>&1 ||
    status=$?
  if [ "$status" -eq 0 ]; then
    echo "soak-suite: round $round of $sanitizer_rounds of the sanitizer build's one-process pass passed ($((SECONDS - started)) s)"
    continue
  fi
  # The pass's own CTest tests (those that are no test program), then its test programs, each
  # program's whole log kept; the pass's output names their failed tests with their output.
  mapfile -t names < <(keep_failed_tests "$asan" "$folder")
  if [ -s "$asan/Testing/one-process/failed" ]; then
    while read -r name; do
      cp "$asan/Testing/one-process/$name.log" "$folder/$name.log"
      names+=("$name")
    done <"$asan/Testing/one-process/failed"
  fi
  {
    echo "== sanitizer round $round failed ($folder/run.log):"
    sed '$a\' "$folder/run.log"
  } >&2
  echo "soak-suite: round $round of $sanitizer_rounds of the sanitizer build's one-process pass failed ($((SECONDS - started)) s): ${names[*]:-see run.log}" >&2
  failures+=("sanitizer round $round: ${names[*]:-see run.log}")
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "soak-suite: failed; the outputs are in $kept:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "soak-suite: every round passed"
