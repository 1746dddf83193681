# Sourced by scripts/test-tree.sh: every process a test pass starts, the test programs and whatever
# they start, runs with VNQ_RUN_MARK=<mark> in its environment, and every process they start
# inherits it, also one in a process group or a session of its own, or left behind by a parent
# that ended. The mark finds them all, and proves each its own as it is signalled: the sweep here
# (end_marked_processes) is how a pass ends them, also where it runs alone, without the supervisor
# of ./vq test above it. Needs say (scripts/messages.sh) and sim/own-processes.sh.

# marked_processes <mark>: the pids of the processes whose environment holds VNQ_RUN_MARK=<mark>
# (one that has ended shows none). The names of /proc's entries reach grep through xargs, which
# splits them over as many greps as the argument space needs, however many processes run. (grep
# fails for the entry of a process that ended while it looked, which says nothing of the others.)
marked_processes() {
  printf '%s\0' /proc/[0-9]*/environ | xargs -0 grep -lzxsF -e "VNQ_RUN_MARK=$1" 2>/dev/null | cut -d/ -f3 || true
}

# processes_in_exec: the pids of this user's processes that are starting a program at this
# moment. From the moment such a process's old memory is gone until the new program's is laid
# out, its environment reads empty (the environment's end, in its stat, is 0), so no look can
# tell whether it carries a mark. Ended processes and the kernel's own threads are none of them,
# and neither is a process this user may not look into, which shows none of its memory's bounds.
# Nor is one on its way out (PF_EXITING, 0x4 in its flags): its memory is gone for good, and it
# starts nothing more. On a busy machine some process is nearly always ending, and taking those
# for starting ones kept the look going round.
processes_in_exec() {
  local entry pid line fields
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    [ -O "$entry" ] && read -r line 2>/dev/null <"/proc/$pid/stat" || continue
    read -r -a fields <<<"${line##*) }"
    case ${fields[0]} in Z | X) continue ;; esac
    # Not a kernel thread nor ending; its memory's bounds shown (for a process this user may not
    # look into, the start of its code shows as 1); the end of its environment 0.
    if [ $((fields[6] & 0x200004)) -eq 0 ] && [ "${fields[23]:-}" != 1 ] && [ "${fields[48]:-}" = 0 ]; then echo "$pid"; fi
  done
}

# end_marked_processes <mark> [<whose>]: SIGTERM to each marked process, SIGKILL to those still
# there 5 s later; returns once none is left. A look that finds none while a process of this user
# is starting a program, which may be one a marked process started, is made again once it has. A
# process that SIGKILL has not ended 3 s later (one in uninterruptible sleep, which ends only once
# what it waits for answers) is left as it is, and the status is 1; given whose processes they
# are ("the run's preparation"), they are named (say).
end_marked_processes() {
  local left pid stat named="" ms start=${EPOCHREALTIME/[.,]/} starting
  while :; do
    own_output left marked_processes "$1"
    ms=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    if [ -z "$left" ]; then
      own_output starting processes_in_exec
      [ $ms -lt 8000 ] && [ -n "$starting" ] || return 0
      own_nap 0.01
      continue
    fi
    if [ $ms -lt 5000 ]; then
      own_signal_marked TERM "VNQ_RUN_MARK=$1" $left
    elif [ $ms -lt 8000 ]; then
      own_signal_marked KILL "VNQ_RUN_MARK=$1" $left
    else
      for pid in $left; do
        read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
        stat=${stat#*(}
        named="$named${named:+, }$pid ${stat%)*}"
      done
      # Those that ended as they were looked at are no longer there to name.
      [ -n "$named" ] || return 0
      [ -n "${2:-}" ] || return 1
      say "processes of $2 that SIGKILL did not end, left running: $named"
      return 1
    fi
    own_nap 0.1
  done
}
