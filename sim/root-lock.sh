# Sourced by vq: the hold of a board root by a ./vq cloud, the record of what holds it (a ./vq run's
# is its supervisor's, tools/supervisor/roothold.h, in the same form), and the one look at whether a
# folder's lock is held and by whom. Needs
# VNQ_ROOT, here, default_root and says from vq, scripts/messages.sh, sim/root-folders.sh and
# sim/board/VnQo/bin/_boardfile.sh. The look, lock_held and lock_holders, needs none of them: the
# tests (tests/support/runningboard.cpp) and the mock cloud (a copy the build puts beside it)
# source this file alone in a bash of their own and ask it, so that every look is this one.

# record_holder <what holds the root>: who holds it, in <board root>/sim/vq-run.holder, a file
# made anew each time: a link in its place is replaced, never followed. The record goes as the
# command ends (drop_holder, at its exit from before the record is written); one that a command
# killed outright left names a process that no longer holds the root, which read_holder does not
# take.
record_holder() {
  local sim="$VNQ_ROOT/sim" since
  root_held=1
  own_at_exit drop_holder
  root_folders "$VNQ_ROOT" sim
  own_output since date '+%Y-%m-%d %H:%M:%S'
  printf '%s\n' "$1, pid $$, since $since" | board_replace "$sim/vq-run.holder"
  # The lock file of earlier versions of vq, which no longer says anything.
  rm -f "$sim/vq-run.lock"
}

# drop_holder: removes the record of this command's hold on the root as it ends (own_at_exit, before
# a signal noted ends it); a record in its place that names another is left as it is, and so is
# anything but a record (board_read).
drop_holder() {
  [ -n "${root_held:-}" ] || return 0
  local file="$VNQ_ROOT/sim/vq-run.holder" line
  if own_output line board_read --first-line "$file" && [[ $line == *", pid $$, "* ]]; then rm -f "$file" || true; fi
}

# read_holder: sets holder to the record of what holds the root (sim/vq-run.holder's line) and
# pid to its pid while that process, a ./vq run or ./vq cloud of this checkout, holds the root's
# lock, both empty otherwise: a record that a run killed outright left names a process that has
# ended, or by now another process of that pid, and a record anyone wrote may name any process.
# record is the line as it stands, taken or not. Anything but a file in the record's place
# (board_read) is said, and no record.
read_holder() {
  own_output record board_read --first-line "$VNQ_ROOT/sim/vq-run.holder" || record=""
  holder=$record pid=""
  if [[ $holder =~ .*,\ pid\ ([0-9]+),\  ]]; then pid=${BASH_REMATCH[1]}; fi
  if [ -z "$pid" ] || ! root_locked || ! holds_root "$pid"; then holder="" pid=""; fi
}

# root_locked: whether the board root's lock is held (by a run, a cloud request, or programs
# that outlived theirs).
root_locked() {
  local said
  [ -d "$VNQ_ROOT" ] && own_output said lock_held "$VNQ_ROOT"
}

# lock_held <folder>: whether a lock (flock) is held on the folder: a look that takes no lock
# itself, so a program that takes the lock meanwhile (a run, a mock cloud) never finds it taken
# by the look. /proc/locks lists the lock by the device and inode of its file system
# ("fe:00:1234"), all of it at one moment as long as it comes in one read of 4 KiB; a longer
# list comes in pieces, and a lock taken or let go between two of them may hide another's line.
# Nor is the device it names always the one stat says (a btrfs subvolume's). In those cases, and
# only then, the descriptors on the folder tell: one that carries the lock lists it in its
# /proc/<pid>/fdinfo. stat's answer comes through a command substitution, which bash waits for
# (a process substitution it does not): the look leaves nothing running, also as a run ends. (The
# look stands alone, for the tests and the mock cloud too: vq runs it through own_output.)
lock_held() {
  local numbers dev ino id locks kind where others=""
  numbers=$(stat -c '%d %i' -- "$1" 2>/dev/null) || return 1
  read -r dev ino <<<"$numbers"
  printf -v id '%02x:%02x:%s' $(((dev >> 8 & 0xfff) | (dev >> 32 & ~0xfff))) $(((dev & 0xff) | (dev >> 12 & ~0xff))) "$ino"
  # A line per lock, "1: FLOCK  ADVISORY  WRITE <pid> <device>:<inode> 0 EOF"; one that waits
  # for it has "->" before its kind.
  locks=$(</proc/locks)
  while read -r _ kind _ _ _ where _; do
    if [ "$kind" = FLOCK ] && [ "$where" = "$id" ]; then return 0; fi
    if [[ $where == *":$ino" ]]; then others=1; fi
  done <<<"$locks"
  if [ ${#locks} -lt 3072 ] && [ -z "$others" ]; then return 1; fi
  [ -n "$(lock_carriers "$1" first)" ]
}

# lock_carriers <folder> [first]: the descriptors, /proc/<pid>/fd/<n>, that carry a lock (flock)
# on the folder, one a line, by pid; with first, the first of them alone. A descriptor carries it
# where the lock was taken through it, or through the one it was copied from (a child inherits its
# parent's): its /proc/<pid>/fdinfo lists the lock. One that merely holds the folder open carries
# none.
lock_carriers() {
  local descriptor pid
  for descriptor in $(descriptors_on "$1" | sort -t/ -k3,3n); do
    pid=${descriptor#/proc/}
    pid=${pid%%/*}
    if grep -qs '^lock:.* FLOCK ' "/proc/$pid/fdinfo/${descriptor##*/}"; then
      printf '%s\n' "$descriptor"
      [ "${2:-}" != first ] || return 0
    fi
  done
}

# lock_holders <folder>: "pid group name" of every process that holds the folder's lock (flock),
# through a descriptor that carries it (lock_carriers), by pid: a process that took the lock, or one
# that inherited it. A process that merely holds the folder open is none, and neither is the
# process the kernel's list of locks names once it has let the lock go to those (a flock command
# that took it for its shell).
lock_holders() {
  lock_carriers "$1" | cut -d/ -f3 | uniq | processes_named
}

# terminal_runs: whether a ./vq run holds the board root. The run is the recorded holder while
# that holds the root's lock; without a record (removed under the run) the lock alone tells.
terminal_runs() {
  local holder pid record
  read_holder
  if [ -n "$pid" ]; then
    [[ $holder == "./vq run"* ]]
  else
    root_locked
  fi
}

# vq_command <pid>: the command, run or cloud, that process runs when it is this checkout's vq
# running one: its arguments name this checkout's vq (a relative name from its working
# directory, a link to it too), the command after it. Nothing for any other process.
vq_command() {
  local args i path
  mapfile -d '' args 2>/dev/null <"/proc/$1/cmdline" || return 0
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    if [ "${args[i]##*/}" != vq ] || [[ ! ${args[i + 1]} =~ ^(run|cloud)$ ]]; then continue; fi
    path=${args[i]}
    [[ $path == /* ]] || path=/proc/$1/cwd/$path
    if [ "$path" -ef "$here/vq" ]; then
      printf '%s' "${args[i + 1]}"
      return 0
    fi
  done
}

# holds_root <pid>: whether that process is a ./vq run or ./vq cloud of this checkout holding
# this board root (its descriptor 8): only such a holder is named, so that a signal sent to the
# pid named never reaches another program.
holds_root() {
  local command
  [ "/proc/$1/fd/8" -ef "$VNQ_ROOT" ] && own_output command vq_command "$1" && [ -n "$command" ]
}

# process_group <pid>: its process group, from /proc/<pid>/stat (after the name in parentheses:
# state, parent, group).
process_group() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  set -- ${stat##*) }
  printf '%s' "$3"
}

# descriptors_on <folder>: the descriptors, /proc/<pid>/fd/<n>, that processes hold the folder
# open by, whether they carry its lock or not (lock_carriers).
descriptors_on() {
  local id
  id=$(stat -L -c %d:%i "$1")
  # The names reach stat through xargs, however many there are. (Some of them end while stat
  # looks: it fails for their descriptors.)
  printf '%s\0' /proc/[0-9]*/fd/* | { xargs -0 stat -L -c '%d:%i %n' 2>/dev/null || true; } |
    awk -v id="$id" '$1 == id { print $2 }'
}

# processes_named: "pid group name" of each process of the pids on standard input, one a line, but
# this shell's and those that have ended.
processes_named() {
  local pid stat name
  while read -r pid; do
    [ "$pid" != $$ ] || continue
    read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
    name=${stat#*(}
    printf '%s %s %s\n' "$pid" "$(process_group "$pid")" "${name%)*}"
  done
}
