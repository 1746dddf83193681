#!/usr/bin/env bash
# early-signal-probe.sh [--pty] [--busy <loops>] [--mixed] <count> <ms> [vq command words...]
# Starts ./vq of this checkout <count> times, one after the other, with the command words given
# (run by default), and interrupts each <ms> milliseconds after it started: SIGINT to vq's pid,
# or with --pty a Ctrl-C on the pseudo-terminal vq runs on (script(1) gives it one). An
# interrupt is taken where vq ends of it (status 130); it is lost where vq ends otherwise, says
# that the clock screen is up, or still runs 30 s later (it then gets SIGINT again, and SIGTERM
# where that is lost too). --busy starts that many busy loops beside it for the whole probe.
# The run's board root is VNQ_ROOT, or the checkout's own; a taken run leaves it free.
# Prints a line a lost interrupt, and at the end:
#   early-signal-probe: <taken> of <count> interrupts taken, <lost> lost
# with status 1 where one was lost. The figure of docs/run.md comes from
#   taskset -c 0,1 scripts/early-signal-probe.sh --busy 2 100 20
# With --mixed each run gets its signal at a moment from 0 to <ms> milliseconds after it started,
# drawn at random: SIGINT, SIGTERM or SIGHUP, to vq's pid or to its process group as a Ctrl-C sends
# it, and in one run of three a second signal 5 to 50 ms after the first. A run ends whole where vq
# ends by the first signal within 150 s (or by the second, where both came before it took either
# and the kernel gives it first, the lower number), its last line says so (where vq said anything: a signal
# before its first command ends it without a line), and it leaves no record of the run, no process
# with the run's mark and no file of vq's in TMPDIR. It ends with
#   early-signal-probe: <whole> of <count> runs ended whole by their signal, <broken> did not
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
says=early-signal-probe
. "$here/scripts/messages.sh"
usage="scripts/early-signal-probe.sh [--pty] [--busy <loops>] [--mixed] <count> <ms> [vq command words...]"

pty="" busy=0 mixed=""
while [ $# -gt 0 ]; do
  case $1 in
    --pty) pty=1; shift ;;
    --mixed) mixed=1; shift ;;
    --busy)
      [[ ${2:-} =~ ^[0-9]{1,2}$ ]] || refuse 2 "--busy takes a number of loops (0 to 99)" "$usage"
      busy=$((10#$2)); shift 2 ;;
    *) break ;;
  esac
done
[[ ${1:-} =~ ^[0-9]{1,4}$ ]] || refuse 2 "no count of runs given (1 to 9999)" "$usage"
[[ ${2:-} =~ ^[0-9]{1,5}$ ]] || refuse 2 "no milliseconds given after the count" "$usage"
count=$((10#$1)) ms=$((10#$2))
shift 2
[ $# -gt 0 ] || set -- run
words=("$@")

# own_note, own_running, own_signal, own_wait, own_nap: the one way the scripts start, signal and
# wait on a process, and nap.
. "$here/sim/own-processes.sh"

work="" loops=()
# The busy loops and the work folder go with the probe, however it ends.
end_probe() {
  own_signal TERM "${loops[@]}"
  if [ -n "$work" ]; then rm -rf -- "$work"; fi
}
own_at_exit end_probe
# The probe's own folder, private to it: the runs' output and the FIFO of their keys.
own_private_folder work early-signal-probe || refuse 1 "no temporary folder can be made in TMPDIR, /dev/shm or /tmp"
# A signal to the probe ends it, once the nap or wait under way has ended (own_trap).
end_on() {
  local number
  own_output number kill -l "$1"
  exit $((128 + number))
}
own_trap end_on INT TERM
for ((i = 0; i < busy; i++)); do
  (trap - INT TERM; while :; do :; done) &
  own_note loop $!
  loops+=("$loop")
done

# start_vq <output>: starts vq, and notes it as vq. With --pty vq runs under script(1), whose
# input is a FIFO the probe holds open (keys_fd), and returns once vq runs there: a Ctrl-C before
# that reaches no one.
start_vq() {
  if [ -z "$pty" ]; then
    # Job control gives vq SIGINT at its default action, as an interactive shell does (script
    # and vq below too).
    set -m
    "$here/vq" "${words[@]}" >"$1" 2>&1 &
    own_note vq $!
    set +m
    return
  fi
  rm -f "$work/keys"
  mkfifo "$work/keys"
  set -m
  local command
  printf -v command '%q ' "$here/vq" "${words[@]}"
  script -qfec "$command" /dev/null <"$work/keys" >"$1" 2>&1 &
  own_note vq $!
  set +m
  exec {keys_fd}>"$work/keys"
  until in_pty || ! own_running "$vq"; do own_nap 0.001; done
}

# in_pty: whether script's child, the shell it starts the command with, has become vq (bash
# running the script vq).
in_pty() {
  local pid=${vq%%:*} child arguments
  read -r child 2>/dev/null <"/proc/$pid/task/$pid/children" || true
  [ -n "$child" ] || return 1
  mapfile -d '' -t arguments 2>/dev/null <"/proc/${child%% *}/cmdline" || return 1
  [ "${arguments[1]:-}" = "$here/vq" ]
}

# interrupt: SIGINT to vq's pid, or a Ctrl-C on its terminal.
interrupt() {
  if [ -z "$pty" ]; then own_signal INT "$vq"; else printf '\003' >&"$keys_fd" || true; fi
}

# ended_within <seconds> <output> [clock]: whether vq ended within that time; one at its clock
# screen has not, but where asked to end there.
ended_within() {
  local until=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
  while own_running "$vq"; do
    if [ -z "${3:-}" ] && grep -q 'the clock screen is up' "$2"; then return 1; fi
    [ "${EPOCHREALTIME/[.,]/}" -lt "$until" ] || return 1
    own_nap 0.05
  done
}

# The board root of the runs; the runs' temporary folder, TMPDIR, of the probe's own: whatever a
# run leaves there is the run's.
probe_root=${VNQ_ROOT:-$here/build/board-root}
vq_files() {
  find "$work/tmp" -mindepth 1 -maxdepth 1 2>/dev/null | sort
}

# marked_by <pid>: the processes that carry the mark of the run that process held
# (VNQ_RUN_MARK=<pid>-...), one a line.
marked_by() {
  printf '%s\0' /proc/[0-9]*/environ | { xargs -0 grep -lzs -e "^VNQ_RUN_MARK=$1-" 2>/dev/null || true; } | cut -d/ -f3
}

# send <signal> <to>: the signal to vq's pid, or to its process group as a Ctrl-C sends it.
send() {
  if [ "$2" = group ]; then own_signal_group "$1" "$vq"; else own_signal "$1" "$vq"; fi
}

# mixed_runs: the probe of --mixed.
mixed_runs() {
  mkdir "$work/tmp"
  export TMPDIR=$work/tmp
  local signals=(INT TERM HUP) whole=0 broken=0 run out at first second to gap nap status number second_number decided last files_before files_after left why
  own_output files_before vq_files
  for ((run = 1; run <= count; run++)); do
    out=$work/out.$run
    at=$((((RANDOM << 15) | RANDOM) % (ms + 1)))
    first=${signals[RANDOM % 3]} second="" to=pid
    ((RANDOM % 2)) || to=group
    if ((RANDOM % 3 == 0)); then second=${signals[RANDOM % 3]} gap=$((5 + RANDOM % 46)); fi
    start_vq "$out"
    printf -v nap '%d.%03d' $((at / 1000)) $((at % 1000))
    own_nap "$nap"
    send "$first" "$to"
    if [ -n "$second" ]; then
      printf -v nap '0.%03d' "$gap"
      own_nap "$nap"
      send "$second" "$to"
    fi
    status=0 why=""
    if ended_within 150 "$out" clock; then
      own_wait "$vq" || status=$?
    else
      why="still running 150 s after its signal"
      own_signal KILL "$vq"
      own_wait "$vq" || true
    fi
    # The signal that decides: the first, or the second where the two came before vq took either
    # and the kernel gives the second first (the lower number).
    own_output number kill -l "$first"
    decided=$first
    if [ -n "$second" ]; then
      own_output second_number kill -l "$second"
      if [ "$status" -eq $((128 + second_number)) ] && [ "$second_number" -lt "$number" ]; then decided=$second number=$second_number; fi
    fi
    own_output last tail -n 1 "$out"
    if [ -z "$why" ] && [ "$status" -ne $((128 + number)) ]; then why="status $status, not by SIG$first"; fi
    if [ -z "$why" ] && [ -n "$last" ] && [ "$last" != "vq run: ended on $decided; board root free" ] &&
      [ "$last" != "vq run: ended on $decided before it held a board root" ]; then
      why="its last line: $last"
    fi
    if [ -z "$why" ] && [ -e "$probe_root/sim/vq-run.holder" ]; then why="the record of the run is left"; fi
    own_output left marked_by "${vq%%:*}"
    if [ -z "$why" ] && [ -n "$left" ]; then why="processes with its mark left: ${left//$'\n'/ }"; fi
    own_output files_after vq_files
    if [ -z "$why" ] && [ "$files_after" != "$files_before" ]; then why="files left in its TMPDIR: ${files_after//$'\n'/ }"; fi
    if [ -z "$why" ]; then
      whole=$((whole + 1))
    else
      broken=$((broken + 1))
      echo "$says: run $run, SIG$first${second:+ then SIG$second $gap ms later} to its $to $at ms after it started: $why; its last lines:"
      tail -n 5 "$out" | sed 's/^/  /'
      rm -f "$probe_root/sim/vq-run.holder"
    fi
  done
  echo "$says: $whole of $count runs ended whole by their signal, $broken did not"
  [ "$broken" -eq 0 ]
}

if [ -n "$mixed" ]; then
  mixed_runs
  exit
fi

taken=0 lost=0
for ((run = 1; run <= count; run++)); do
  out=$work/out.$run
  start_vq "$out"
  printf -v nap '%d.%03d' $((ms / 1000)) $((ms % 1000))
  own_nap "$nap"
  interrupt
  status=0
  if ended_within 30 "$out"; then
    own_wait "$vq" || status=$?
  else
    status=lost
    interrupt
    if ! ended_within 30 "$out" clock; then own_signal TERM "$vq"; fi
    own_wait "$vq" || true
  fi
  if [ -n "$pty" ]; then exec {keys_fd}>&-; fi
  if [ "$status" = 130 ]; then
    taken=$((taken + 1))
  else
    lost=$((lost + 1))
    echo "$says: run $run: the interrupt was lost (status $status); its last lines:"
    tail -n 5 "$out" | sed 's/^/  /'
  fi
done
echo "$says: $taken of $count interrupts taken, $lost lost"
[ "$lost" -eq 0 ]
