# Sourced by sim/step-guard.sh and by vq (sim/board-run.sh): the steps of a run's preparation
# (the package install, the build, the board root's layout) run with VNQ_RUN_STEP=<mark> in their
# environment, and every process they start inherits it, also one in a process group or a
# session of its own, or left behind by a parent that ended. The mark finds them all.

# marked_processes <mark>: the pids of the processes whose environment holds VNQ_RUN_STEP=<mark>
# (one that has ended shows none). The names of /proc's entries reach grep through xargs, which
# splits them over as many greps as the argument space needs, however many processes run. (grep
# fails for the entry of a process that ended while it looked, which says nothing of the others.)
marked_processes() {
  printf '%s\0' /proc/[0-9]*/environ | xargs -0 grep -lzxsF -e "VNQ_RUN_STEP=$1" 2>/dev/null | cut -d/ -f3 || true
}

# end_marked_processes <mark>: SIGTERM to each marked process, SIGKILL to those still there 5 s
# later; returns once none is left.
end_marked_processes() {
  local left tries=0
  while left=$(marked_processes "$1") && [ -n "$left" ]; do
    if [ $tries -lt 50 ]; then
      kill -TERM $left 2>/dev/null
    else
      kill -KILL $left 2>/dev/null
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
}
