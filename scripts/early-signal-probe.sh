#!/usr/bin/env bash
# early-signal-probe.sh [--pty] [--busy <loops>] <count> <ms> [vq command words...]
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
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
says=early-signal-probe
. "$here/scripts/messages.sh"
usage="scripts/early-signal-probe.sh [--pty] [--busy <loops>] <count> <ms> [vq command words...]"

pty="" busy=0
while [ $# -gt 0 ]; do
  case $1 in
    --pty) pty=1; shift ;;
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
