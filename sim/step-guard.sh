#!/usr/bin/env bash
# step-guard.sh <mark> <pid>: ends the steps of a run's preparation (the package install, the
# build, the board root's layout) that ./vq run, process <pid>, started with VNQ_RUN_STEP=<mark>
# in their environment. Every process a step starts inherits the mark, also those it puts in a
# process group of their own (ninja gives each compile job one) and those left behind by a
# parent that ended, so none of them is missed. The guard ends them all on SIGTERM, which ./vq
# run sends as it ends and the kernel sends should ./vq run be killed outright (the guard's
# parent-death signal), or once process <pid> is gone where no parent-death signal could be
# set; it ends itself once none of them is left.
set -u
mark=VNQ_RUN_STEP=${1:?usage: step-guard.sh <mark> <pid>}
pid=${2:?usage: step-guard.sh <mark> <pid>}

# marked: the pids of the processes whose environment holds the mark (a process that has ended
# shows none, nor can another user's be read).
marked() {
  grep -lzxF -e "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

# end_marked: SIGTERM to each marked process, SIGKILL to those still there 5 s later; returns
# once none is left.
end_marked() {
  trap '' TERM INT HUP
  if [ -n "$sleeper" ]; then kill "$sleeper" 2>/dev/null; fi
  local left tries=0
  while left=$(marked) && [ -n "$left" ]; do
    if [ $tries -lt 50 ]; then
      kill -TERM $left 2>/dev/null
    else
      kill -KILL $left 2>/dev/null
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  exit 0
}

sleeper=""
trap end_marked TERM INT HUP
while kill -0 "$pid" 2>/dev/null; do
  sleep 1 &
  sleeper=$!
  wait $sleeper
done
end_marked
