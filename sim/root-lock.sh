# Sourced by sim/board-run.sh: the hold of a board root by a ./vq run or a ./vq cloud, the record
# of what holds it, and the one look at whether a folder's lock is held and by whom. Needs
# VNQ_ROOT, here, default_root and says from vq, scripts/messages.sh, sim/root-folders.sh and
# sim/board/VnQo/bin/_boardfile.sh. The look, lock_held and lock_holders, needs none of them: the
# tests (tests/support/runningboard.cpp) and the mock cloud (a copy the build puts beside it)
# source this file alone in a bash of their own and ask it, so that every look is this one.

# hold_board_root: one terminal, or one cloud request, per board root. Locks the board root's
# directory itself for as long as this command or anything it started lives (they inherit it
# open as descriptor 8; the kernel lets the lock go when the last of them ends, however it
# ended), so no file removed or replaced under the root frees it. A root in use is refused with
# status 2 before anything on it changes. A root that is not there is made first, and nothing
# else: what the run finds there is looked at before anything is written (take_board_root).
hold_board_root() {
  local made
  # mkdir runs again for its words only where it failed: vq ends then, and a command substitution's
  # wait could lose a signal (own_output).
  if ! mkdir -p -- "$VNQ_ROOT" 2>/dev/null; then
    made=$(mkdir -p -- "$VNQ_ROOT" 2>&1) || refuse 1 "cannot make the board root $VNQ_ROOT: ${made#mkdir: }"
  fi
  exec 8<"$VNQ_ROOT"
  flock -n 8 || refuse_held_root
  # A signal that came while vq made the root or took its lock ends the run before it holds it.
  own_take_signal
  root_held=1
}

# take_board_root <what holds it>: once every look of the run at what stands on the root it holds
# has passed, marks it as a board root (the board root rule's mark), before anything else is
# written there, and records what holds it (record_holder): a run refused leaves no mark.
take_board_root() {
  board_root_rule mark "$VNQ_ROOT" "$default_root"
  [ -z "$root_refusal" ] || refuse 1 "$root_refusal"
  record_holder "$1"
}

# record_holder <what holds the root>: who holds it, in <board root>/sim/vq-run.holder, a file
# made anew each time: a link in its place is replaced, never followed. The record goes as the
# command ends (drop_holder, from here on at its exit); one that a command killed outright left
# names a process that no longer holds the root, which read_holder does not take.
record_holder() {
  local sim="$VNQ_ROOT/sim" since
  root_held=1
  root_folders "$VNQ_ROOT" sim
  own_output since date '+%Y-%m-%d %H:%M:%S'
  printf '%s\n' "$1, pid $$, since $since" | board_replace "$sim/vq-run.holder"
  trap drop_holder EXIT
  # The lock file of earlier versions of vq, which no longer says anything.
  rm -f "$sim/vq-run.lock"
}

# drop_holder: removes the record of this command's hold on the root as it ends; a record in its
# place that names another is left as it is, and so is anything but a record (board_read).
drop_holder() {
  own_hold_signals
  if [ -n "${root_held:-}" ]; then
    local file="$VNQ_ROOT/sim/vq-run.holder" line
    if own_output line board_read --first-line "$file" && [[ $line == *", pid $$, "* ]]; then rm -f "$file" || true; fi
  fi
  # A signal noted as the command ends (a command that the signal ended failed) ends it by the
  # signal now.
  own_release_signals
}

# refuse_held_root: the board root is locked. While the run that holds it lives, the refusal
# names that run. A run killed outright leaves its programs to end by themselves (see
# run_program), which vq waits 5 s for; programs that outlive their run even so are named, with
# how to end them. Returns when the root came free.
refuse_held_root() {
  local holder pid record survivors=""
  read_holder
  if [ -z "$pid" ]; then
    holder=$record
    flock -w 5 8 && return 0
    own_output survivors holders_but_this "$VNQ_ROOT"
    if [ -z "$survivors" ]; then flock -n 8 && return 0; fi
    # The record of the run may have gone with files removed under the root: the run itself
    # is known by its command line.
    own_output pid vq_run_among "$survivors"
    if [ -n "$pid" ]; then holder="./vq run, pid $pid"; fi
  fi
  if [ -n "$pid" ] && holds_root "$pid" && [[ $holder == "./vq cloud"* ]]; then
    refuse 2 "a cloud request runs on board root $VNQ_ROOT ($holder); start ./vq run once it has ended, or run this one on another root (VNQ_ROOT=<dir> ./vq run)"
  fi
  if [ -n "$pid" ] && holds_root "$pid"; then
    refuse 2 "a terminal already runs on board root $VNQ_ROOT ($holder); end it with Ctrl-C in its shell or kill $pid, or run this one on another root (VNQ_ROOT=<dir> ./vq run)"
  fi
  local list="" pids="" groups="" spid pgid name
  while read -r spid pgid name; do
    [ -n "$spid" ] || continue
    list="$list${list:+, }$spid $name"
    pids="$pids $spid"
    [[ " $groups " == *" $pgid "* ]] || groups="$groups${groups:+ }$pgid"
  done <<<"$survivors"
  local how="kill$pids"
  # One process group of their own (a shell with job control gives every ./vq run one; a test
  # starts it in a session of its own) ends with one kill, unless it is this command's own.
  local own_group
  own_output own_group process_group $$
  if [ -n "$groups" ] && [[ $groups != *" "* ]] && [ "$groups" != "$own_group" ]; then
    how="kill -- -$groups (their process group)"
  fi
  refuse 2 "board root $VNQ_ROOT is held by programs that outlived their ./vq run (${holder:-no record of that run}): ${list:-none that vq can see}; end them with $how, then start ./vq run again"
}

# holders_but_this <folder>: the holders of the folder's lock (lock_holders) but this command,
# whose descriptor 8 holds the board root (the look runs in a subshell, which closes it).
holders_but_this() {
  exec 8<&-
  lock_holders "$1"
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

# vq_run_among <"pid group name" lines>: the pid of the ./vq run of this checkout among those
# processes, if any.
vq_run_among() {
  local pid rest command
  while read -r pid rest; do
    if [ -n "$pid" ] && own_output command vq_command "$pid" && [ "$command" = run ]; then
      printf '%s' "$pid"
      return
    fi
  done <<<"$1"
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
