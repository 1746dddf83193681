#!/usr/bin/env bash
# step-guard.sh <mark> <own>: ends the steps of a run's preparation (the package install, the
# build, the board root's layout) that ./vq run, process <own> ("<pid>:<start>", as
# sim/own-processes.sh knows a process), started with VNQ_RUN_MARK=<mark>
# in their environment. Every process a step starts inherits the mark, also those it puts in a
# process group of their own (ninja gives each compile job one) and those left behind by a
# parent that ended, so none of them is missed. The guard ends them all on SIGTERM, which ./vq
# run sends as it ends and the kernel sends should ./vq run be killed outright (the guard's
# parent-death signal), or once process <own> is gone where no parent-death signal could be
# set; it ends itself once none of them is left, or with status 3 once it has named those that
# SIGKILL did not end (end_marked_processes). It says "ready" on its standard output once it
# takes SIGTERM so.
set -u
mark=${1:?usage: step-guard.sh <mark> <own>}
follow=${2:?usage: step-guard.sh <mark> <own>}
# What it says is said as ./vq run's.
says="vq run"
. "${0%/*}/../scripts/messages.sh"
. "${0%/*}/own-processes.sh"
. "${0%/*}/run-marks.sh"

end_marked() {
  own_ignore TERM INT HUP
  end_marked_processes "$mark" "the run's preparation" || exit 3
  exit 0
}

# The trap notes the signal; the sweep runs as the nap under way ends (own_trap), never within
# the trap, however long its looks take on a busy machine.
own_trap end_marked TERM INT HUP
# Ready: ./vq run starts its steps once it reads this. Nothing more goes to it, and a write to an
# output whose reader has gone fails rather than ending the guard.
trap '' PIPE
echo ready
exec >/dev/null
while own_running "$follow"; do
  own_nap 1
done
end_marked
