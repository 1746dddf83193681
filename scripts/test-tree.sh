#!/usr/bin/env bash
# test-tree.sh <dir> per-test | one-process | progress <pid>:<start> <log>
# Runs the tests of a built tree of this checkout, twice as many tests at once as VNQ_JOBS (the
# number of cores by default), or three test programs per core in the one-process pass: most
# tests wait on sockets, timers and the programs they start rather than compute. ./vq test runs
# it on each of its two builds. progress waits while the process builds the tree in the
# background, its lines in the tree's file <log>, and says how far it has come (build_progress).
#
# Each test program must pass both with each test in its own process (where a test that leans
# on an earlier one's leftovers fails) and with all its tests in one process (where one test's
# leftovers meet the next). per-test runs every test under CTest in a process of its own;
# one-process runs each test program once with all its tests, which spares the sanitizer build
# the start of a sanitized process for each of its two thousand tests, half its time.
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
says="vq test"
. "$here/scripts/messages.sh"
. "$here/sim/own-processes.sh"
. "$here/sim/run-marks.sh"
jobs=${VNQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
test_jobs=$((jobs * 2))
# The one-process pass runs three programs per core: a sanitized program spends much of its time
# waiting on the sanitized programs it starts, and with two per core the cores stood idle a
# quarter of the pass.
program_jobs=$((jobs * 3))
usage="usage: test-tree.sh <dir> per-test | one-process | progress <pid>:<start> <log>"
dir=${1:?$usage}
way=${2:?$usage}
# The tree by its absolute path: each program runs from its own directory, and its log and the
# pass's counts are written under the tree wherever the program runs.
dir=$(cd "$dir" && pwd -P)

# failed_tests_of <log>: the output of each test that failed, from its RUN line to its FAILED
# line, and of the test that was running when the program died (a sanitizer's report, a crash,
# the time-out), then the end of the log with the program's summary.
failed_tests_of() {
  awk '/^\[ RUN      \] / { block = $0; running = 1; next }
       running { block = block "\n" $0 }
       /^\[       OK \] / { running = 0 }
       running && /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { print block; running = 0 }
       END { if (running) print block }' "$1"
  echo "-- end of the log:"
  tail -n 8 "$1"
}

# longest_first <dir>: the build's test programs, NUL-separated, those whose tests took longest
# first, by the times CTest keeps in Testing/Temporary/CTestCostData.txt (the normal build's,
# where CTest runs them one by one) and the tests each program's list names: the program with
# the longest run, started last, would run on alone after all the others.
longest_first() {
  local costs="$here/build/Testing/Temporary/CTestCostData.txt" program seconds
  local -A cost=()
  if [ -f "$costs" ]; then
    while IFS=$'\t' read -r program seconds; do cost[$program]=$seconds; done < <(
      awk 'FNR == NR {  # "<test name, which may hold spaces> <runs> <seconds>", until "---"
             if ($0 == "---") past = 1
             else if (!past && NF >= 3) { name = $0; sub(/ [^ ]+ [^ ]+$/, "", name); time[name] = $NF }
             next }
           /^add_test\(\[=\[/ {
             name = $0; sub(/^add_test\(\[=\[/, "", name); sub(/\]=\].*/, "", name)
             program = FILENAME; sub(/\[[0-9]+\]_tests\.cmake$/, "", program)
             total[program] += time[name] }
           END { for (p in total) printf "%s\t%d\n", p, total[p] }' "$costs" "$1"/tests/*/*_tests.cmake)
  fi
  find "$1/tests" -mindepth 2 -maxdepth 2 -type f -name 'test_*' -perm -u+x -print0 |
    while IFS= read -r -d '' program; do printf '%s\t%s\n' "${cost[$program]:-0}" "$program"; done |
    sort -t $'\t' -k1,1nr | cut -f2- | tr '\n' '\0'
}

# A test program that has not ended after this many seconds in the one-process pass is taken
# for hung and ended. The longest (test_vqrun, test_vq, test_cloudreq and test_cloud, of about
# one length) took 4 to 5 min each in the sanitizer build, run all at once on 4 cores that other
# builds and test runs kept busy.
one_process_limit=1800

# one_process_runs <dir>: every test program once with all its tests in one process, several
# at a time, from its own directory as under CTest; logs in <dir>/Testing/one-process. A line
# says each program as it ends, as CTest says each test: how many have ended, its name, whether
# it passed, its time and how many are left (counted in <logs>/ended under a lock, so that two
# programs that end at once are counted apart).
one_process_runs() {
  local logs="$1/Testing/one-process" started=$SECONDS programs
  rm -rf "$logs" && mkdir -p "$logs"
  mapfile -d '' programs < <(longest_first "$1")
  echo "vq test: ${#programs[@]} test programs, each with all its tests in one process, $program_jobs at a time"
  [ ${#programs[@]} -gt 0 ] || return 0
  printf '%s\0' "${programs[@]}" |
    VNQ_SOURCE_DIR=$here xargs -0 -r -P "$program_jobs" -I{} bash -c '
      name=${1##*/} began=$SECONDS verdict=passed
      cd "${1%/*}" && timeout "$4" "$1" >"$2/$name.log" 2>&1 || { verdict=FAILED; echo "$name" >>"$2/failed"; }
      { flock 9 && echo >&9 && ended=$(wc -l <"$2/ended"); } 9>>"$2/ended"
      echo "vq test: $ended/$3 $name $verdict in $((SECONDS - began)) s, $(($3 - ended)) left"' \
      bash {} "$logs" "${#programs[@]}" "$one_process_limit"
  if [ -s "$logs/failed" ]; then
    while read -r name; do
      echo "== $name, all tests in one process: its failed tests ($logs/$name.log)"
      failed_tests_of "$logs/$name.log"
    done <"$logs/failed" >&2
    echo "vq test: test programs that fail with all their tests in one process:" $(cat "$logs/failed") >&2
    return 1
  fi
  echo "vq test: every test program passes with all its tests in one process (${#programs[@]} programs, $((SECONDS - started)) s)"
}

# ctest_in <dir> [ctest's arguments...]: CTest in the tree.
ctest_in() {
  cd "$1" && shift && exec ctest "$@"
}

# The seconds between two sayings of a background build's progress.
progress_seconds=${VNQ_PROGRESS_SECONDS:-20}

# last_count <log>: the last [n/N] count of a build's log.
last_count() {
  grep -o '^\[[0-9]*/[0-9]*\]' "$1" 2>/dev/null | tail -n 1
}

# build_progress <dir> <own> <log>: while that process (sim/own-processes.sh) builds the tree in
# the background, its lines in the tree's file <log> (vq's background_build), says every
# progress_seconds the build's latest [n/N] count there, in a line each time it moved; returns
# once the process runs no more.
build_progress() {
  local count shown=""
  until own_await "$progress_seconds" "$2"; do
    own_output count last_count "$1/$3" || true
    if [ -n "$count" ] && [ "$count" != "$shown" ]; then
      echo "vq test: building ${1##*/}/: $count"
      shown=$count
    fi
  done
}

# skipped_tests <dir>: a line for each test that the last CTest run in the tree skipped, with why,
# as the test said it in its output (GoogleTest's "<file>:<line>: Skipped", then the reason), which
# CTest keeps in Testing/Temporary/LastTest.log but does not show.
skipped_tests() {
  awk '/^[^ ]+:[0-9]+: Skipped$/ { reason = ""; if ((getline line) > 0) reason = line; next }
       /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
         name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
         printf "vq test: %s was skipped: %s\n", name, reason == "" ? "it said no reason" : reason
         reason = "" }' "$1/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

# Every process the pass starts carries the pass's mark, VNQ_RUN_MARK=<pass_mark>, in its
# environment (sim/run-marks.sh), also a test program that timeout runs in a process group of its
# own, and whatever a test starts in a session of its own. A signal (Ctrl-C, which reaches the
# whole foreground but timeout's groups; or ./vq test's end) ends them all before the pass ends by
# it: none runs on once ./vq test has ended.
pass_mark="test-$$-${EPOCHREALTIME/[.,]/}"
export VNQ_RUN_MARK=$pass_mark
pass=""  # the step of the pass under way (own_beside)

# end_pass_on <signal>: ends every process of the pass, then the script by the signal.
end_pass_on() {
  own_ignore INT TERM HUP
  end_marked_processes "$pass_mark" "the test pass" || true
  if [ -n "$pass" ]; then own_end "$pass"; fi
  own_end_by "$1"
}
own_trap end_pass_on INT TERM HUP

case $way in
  per-test)
    status=0
    own_beside pass ctest_in "$dir" --output-on-failure -j "$test_jobs" --timeout 300 || status=$?
    skipped_tests "$dir"
    exit "$status" ;;
  one-process)
    # The sanitizers' options of the pass, for the test programs and every program they start,
    # unless the environment sets its own:
    # - a 16 MiB quarantine of freed memory instead of 256: the programs spent half their time
    #   faulting in fresh pages for a large one, and a use after free is still caught unless
    #   16 MiB were freed in between;
    # - the allocator keeps the memory it got from the kernel instead of giving the unused back
    #   every 5 s, and faulting it in again: a seventh of test_cloud's page faults.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # The build's other tests (the object-path check) still run under CTest.
    own_beside pass ctest_in "$dir" --output-on-failure -j "$test_jobs" --timeout 300 -LE '^test_program$'
    own_beside pass one_process_runs "$dir" ;;
  progress)
    build_progress "$dir" "${3:?$usage}" "${4:?$usage}" ;;
  *)
    echo "$usage" >&2
    exit 2 ;;
esac
