# Sourced by the simulated board's stand-in scripts, by sim/make-board-root.sh and by vq: the
# one way they write a file under the board root, the shell's side of the rule the programs
# follow (common/platform/vnq_boardfile.h). No write follows a link, waits on a FIFO nobody
# reads, or goes to anything but a regular file. A write that fails or is refused is said on
# standard error, with the file and the reason, and the caller goes on without that file.
# POSIX sh, for the stand-ins' /bin/sh; Linux only (/proc).

# board_refusal <file> [replace]: sets board_reason to why nothing may be written at <file>,
# or to nothing when a regular file or nothing stands there. A link is refused, unless
# "replace" is given: a replacement puts a file of its own in the link's place. (A variable
# rather than an output: the stand-ins write often, and a command substitution costs a process.)
board_refusal() {
  board_reason=
  if [ -L "$1" ]; then
    [ "${2:-}" = replace ] || board_reason="a link stands there"
  elif [ -p "$1" ]; then
    board_reason="a FIFO stands there"
  elif [ -d "$1" ]; then
    board_reason="a folder stands there"
  elif [ -c "$1" ] || [ -b "$1" ]; then
    board_reason="a device stands there"
  elif [ -S "$1" ]; then
    board_reason="a socket stands there"
  elif [ -e "$1" ] && [ ! -f "$1" ]; then
    board_reason="no regular file stands there"
  fi
}

# board_write_failed <file> <reason>: says that <file> was not written, and why, in a line that
# begins with the name of the script, or with says where the caller sets it ("vq usb").
board_write_failed() {
  printf '%s: %s not written: %s\n' "${says:-${0##*/}}" "$1" "$2" >&2
}

# board_append <file>: appends standard input to <file>, made when it is not there. dd opens it
# without following a link and without waiting, should a FIFO have been put there since it was
# looked at. Status 1 when it was not written.
board_append() {
  board_refusal "$1"
  if [ -n "$board_reason" ]; then
    cat >/dev/null
    board_write_failed "$1" "$board_reason"
    return 1
  fi
  if board_reason=$(dd of="$1" oflag=append,nofollow,nonblock,noctty conv=notrunc status=none 2>&1); then
    return 0
  fi
  board_write_failed "$1" "${board_reason##*: }"
  return 1
}

# board_replace <file> [<command>...]: standard input as the whole new content of <file> (mode
# 644), or with a command, what the command writes into the file named by its last argument,
# which is added. The content goes into a new file beside <file>, "<file>.vnqtmp.<pid>.XXXXXX",
# which is then renamed into place, so that a link there is replaced and never written through.
# The pid is that of the shell that writes, as the programs name theirs: a leftover of one ended
# before the rename is removed at the next start (board_remove_leftovers). Status 1 when it was
# not written; the command's own status when it failed (it says why itself).
board_replace() {
  board_file=$1
  shift
  board_refusal "$board_file" replace
  if [ -n "$board_reason" ]; then
    [ $# -gt 0 ] || cat >/dev/null
    board_write_failed "$board_file" "$board_reason"
    return 1
  fi
  # /proc/self, opened by the shell itself, is this (sub)shell: $$ would name the script's.
  read -r board_pid _ </proc/self/stat
  if ! board_new=$(mktemp "$board_file.vnqtmp.$board_pid.XXXXXX" 2>&1); then
    [ $# -gt 0 ] || cat >/dev/null
    board_write_failed "$board_file" "${board_new##*: }"
    return 1
  fi
  if [ $# -gt 0 ]; then
    "$@" "$board_new" || {
      board_status=$?
      rm -f "$board_new"
      return "$board_status"
    }
  elif ! board_reason=$(cat 2>&1 >"$board_new"); then
    board_failed_new "$board_file"
    return 1
  fi
  if board_reason=$(chmod 644 "$board_new" 2>&1) && board_reason=$(mv -fT "$board_new" "$board_file" 2>&1); then
    return 0
  fi
  board_failed_new "$board_file"
  return 1
}

# board_write <file> <text>: <text> as the whole new content of <file>, as board_replace writes
# it; no process is spent on a pipe to it.
board_write() {
  board_replace "$1" board_put "$2"
}

# board_put <text> <new file>: how board_write fills the new file.
board_put() {
  printf '%s' "$1" >"$2"
}

# board_failed_new <file>: the new file of <file>'s replacement goes, and the failure is said.
board_failed_new() {
  rm -f "$board_new"
  board_write_failed "$1" "${board_reason##*: }"
}

# board_log: standard input appended to the board's log of stand-in calls,
# var/log/sim-commands.log under VNQ_ROOT; a board root without var/log keeps no log.
board_log() {
  if [ -n "${VNQ_ROOT:-}" ] && [ -d "$VNQ_ROOT/var/log" ]; then
    board_append "$VNQ_ROOT/var/log/sim-commands.log"
  else
    cat >/dev/null
  fi
}

# board_output <file>: the file to send a program's output to (">>"): <file>, made when it is
# not there, while it is a regular file of its own; otherwise /dev/null, after saying why. The
# program then runs on without that log.
board_output() {
  if board_append "$1" </dev/null; then
    printf '%s\n' "$1"
  else
    printf '/dev/null\n'
  fi
}

# board_remove_leftovers <folder>: removes under <folder> the new files that replacements left
# behind when their process was ended before the rename, whoever made them (the stand-ins or
# the programs, which name theirs alike): those whose process no longer runs.
board_remove_leftovers() {
  find "$1" -xdev -type f -name '*.vnqtmp.*.??????' 2>/dev/null | while IFS= read -r board_file; do
    board_pid=${board_file##*.vnqtmp.}
    board_pid=${board_pid%.*}
    case $board_pid in '' | *[!0-9]*) continue ;; esac
    [ -d "/proc/$board_pid" ] || rm -f "$board_file"
  done
}
