# Sourced by vq and sim/make-board-root.sh: the board root they write in is one the board root
# rule takes, and what they write under it stays inside it. Needs refuse and relabel
# (scripts/messages.sh) and build (the build tree whose tools they run); the caller sets says to
# the name its messages begin with and, when it is no run, root_command to the command that
# writes (./vq set).

# in_the_way <path> <what is there> <what the command puts there>: refuses the command, with
# status 1, naming what stands where it puts its own (a folder where it makes a file, a link or
# a file where it needs a folder of the root).
in_the_way() {
  if [ -n "${root_command:-}" ]; then
    refuse 1 "$1 is $2 where $root_command puts its $3; move it away, or use another board root (VNQ_ROOT=<dir> $root_command)"
  fi
  refuse 1 "$1 is $2 where the run puts its $3; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)"
}

# root_folders <root> <folder>...: makes each folder (a path under the root) and the folders on
# its way, every one a real folder of the root's own, through the root folders rule
# (root_folders_rule). A link on the way, which would take what is written there out of the root,
# or a file in the place of a folder, is refused (in_the_way). Every folder is looked at before
# any is made, all in one process: a fresh board root has seventy.
root_folders() {
  root_folders_rule make "$@"
}

# look_at_folders <root> <folder>...: refuses, as root_folders does, a link or a file on the way
# to each folder (a path under the root), the folder itself included, and makes nothing: the look
# ahead of a root_folders to come.
look_at_folders() {
  root_folders_rule check "$@"
}

# root_folders_rule <make | check> <root> <folder>...: the root folders rule through its one
# front end, board_folders (_boardfile.sh), by the build's board root tool
# "$build/tools/vnq_boardroot", on the root as board_root_rule last took it (root_use,
# root_default). A folder it refuses refuses the command, naming what stands where (in_the_way); a
# root it refuses, or a folder the system did not make, refuses it with the tool's line (status 1).
root_folders_rule() {
  local step=$1 root=$2
  shift 2
  board_root_tool=$build/tools/vnq_boardroot board_root_use=${root_use:-} board_root_default=${root_default:-}
  board_folders "$root" "$step" "$@" && return 0
  case $board_status in
    4)
      if [ "$board_reason" = "a link stands there" ]; then in_the_way "$board_at" "a link" "own ${board_at#"$root"/} folder"; fi
      in_the_way "$board_at" "${board_reason% stands there}" "${board_at#"$root"/} folder" ;;
    1) refuse 1 "$board_reason" ;;
    *)
      relabel vnq_boardroot <<<"$board_answer"
      exit 1 ;;
  esac
}

# unlink_links <file>...: a link in the place of a file about to be written is removed, so the
# write makes a file of the root's own instead of writing through the link.
unlink_links() {
  local file
  for file; do
    if [ -L "$file" ]; then rm -f -- "$file"; fi
  done
}

# refuse_links_at_rest: what a run finds at rest on the root and its programs open by their path,
# through a link too: the folders on the databases' way, the USB stick's files (the stand-in
# mount links the mount point to them), and the databases themselves as the terminal's store rule
# finds them (look_at_stores), with the build's store tool where it is built already (the layout
# looks again with the one the run builds). A link at one of them, which would take what the
# programs write there out of the root, a FIFO or anything but a regular file beside a database,
# or a journal that names a super-journal, stops the run before anything is written (in_the_way).
refuse_links_at_rest() {
  look_at_folders "$VNQ_ROOT" VnQo/app/DB/def
  if [ -x "$build/tools/vnq_store" ]; then look_at_stores "$VNQ_ROOT"; fi
  if [ -L "$VNQ_ROOT/sim/usb-stick" ]; then in_the_way "$VNQ_ROOT/sim/usb-stick" "a link" "own sim/usb-stick folder"; fi
}

# look_at_stores <root>: the databases of the board root as the terminal's store rule finds them
# (vnq_store look): one it refuses refuses the command (store_in_the_way); one not there is none.
look_at_stores() {
  use_store look "$1/VnQo/app/DB/dakoku.db" "$1/VnQo/app/DB/master.db" "$1/VnQo/app/DB/setting.db" \
    "$1/VnQo/app/DB/def/master.db" || exit 1
}

# use_store <command> <argument>...: the build's store tool, "$build/tools/vnq_store"
# (tools/store/main.cpp), the one way vq and the layout use a database of the board: through the
# terminal's store rule and SQLite, never as a plain file. What it prints is in store_output; its
# lines on standard error are said as the command's. A database the rule refuses refuses the
# command as in the way, naming what stands where (store_in_the_way), and one that another program
# held locked past the tool's wait refuses it too (status 1). Any other status is returned: 0
# done, 1 failed (said), 5 no setting of that name.
use_store() {
  local program="$build/tools/vnq_store" status=0 ms=${VNQ_STORE_WAIT_MS:-10000} seconds
  if [ ! -x "$program" ]; then
    refuse 1 "no store tool at $program; build it with ./vq run or ./vq test first"
  fi
  own_output store_output store_answer "$program" "$@" || status=$?
  case $status in
    3) store_in_the_way "$store_output" ;;
    4)
      # The tool's wait, as it takes VNQ_STORE_WAIT_MS, in seconds.
      [[ $ms =~ ^[0-9]{1,9}$ ]] || ms=10000
      seconds=$((ms / 1000))
      [ $((ms % 1000)) -eq 0 ] || seconds=$seconds.$((ms % 1000 / 100))
      refuse 1 "$2 stayed locked by another program (a running terminal's write, or another ./vq set) for $seconds s; nothing was changed, try again" ;;
  esac
  return "$status"
}

# store_answer <program> [arguments...]: runs the store tool: what it prints on standard output,
# its lines on standard error said as the command's.
store_answer() {
  { "$@" 2>&1 >&3 3>&- | relabel vnq_store; } 3>&1
}

# store_in_the_way <path><tab><reason>: the fault the store rule found (as vnq_store prints it)
# refuses the command as in the way (in_the_way): what stands at the path ("a FIFO stands there":
# a FIFO; a journal naming a super-journal), where the command puts the database's file or folder.
store_in_the_way() {
  local at=${1%%$'\t'*} reason=${1#*$'\t'} what name
  case $reason in
    *" stands there") what=${reason% stands there} ;;
    "names a super-journal, "*) what="a journal that names a super-journal (${reason#names a super-journal, })" ;;
    *) what="what SQLite cannot open ($reason)" ;;
  esac
  name=${at##*/VnQo/app/DB/}
  if [[ ${at##*/} != *.db* ]]; then name="own ${at#"$VNQ_ROOT/"} folder"; fi
  in_the_way "$at" "$what" "$name"
}

# board_root_rule <look | write | lay | mark> <folder> [<default root>]: the board root rule
# (common/platform/vnq_boardroot.h), the one judge of which folder a board may be looked at,
# written in or laid out in, through the build's tool "$build/tools/vnq_boardroot"
# (tools/boardroot/main.c): sets root_path to the folder every link on the folder's way leads to,
# and root_refusal to why the command may not use it so, in one line that names it (empty when
# it may). mark takes the folder as lay does, and marks it as a board root. The default root is
# the checkout's own, build/board-root. A mark not written refuses the command (status 1). The
# use and the default root are kept (root_use, root_default) for the folders the command then
# makes under the root (root_folders).
board_root_rule() {
  local program="$build/tools/vnq_boardroot" answer status=0
  if [ ! -x "$program" ]; then
    refuse 1 "no board root tool at $program, which tells the folders a board may be laid out or written in; build it with ./vq run or ./vq test first"
  fi
  root_use=${1/#mark/lay} root_default=${3:-}
  own_output answer root_tool_answer "$program" "$@" || status=$?
  case $status in
    0 | 1) ;;
    *) exit 1 ;;
  esac
  root_refusal=${answer%%$'\n'*}
  root_path=${answer#*$'\n'}
}

# root_tool_answer <tool> <arguments...>: runs the board root tool: its answer on standard output,
# its lines on standard error said as the command's. Read through own_output
# (sim/own-processes.sh), whose wait takes a signal as its trap says.
root_tool_answer() {
  { "$@" 2>&1 >&3 3>&- | relabel vnq_boardroot; } 3>&1
}

# clear_sockets <path>...: removes each of those socket files that no socket holds any more (one
# that a program which ended left); a socket file that a socket holds stays, and so does anything
# else (sim/sockets/vnq_clear_sockets, the system's rule for a socket file, which the shell cannot
# follow by itself). Needs build; nothing is removed while the build has not made that program.
clear_sockets() {
  local tool="$build/sim/sockets/vnq_clear_sockets"
  if [ $# -gt 0 ] && [ -x "$tool" ]; then "$tool" "$@" 2>&"${says_to:-2}"; fi
}
