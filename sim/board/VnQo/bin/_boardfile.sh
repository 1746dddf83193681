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

# board_said <command> [arguments...]: runs the command, with its status, and sets board_reason to
# what it said, on standard output and standard error, as a command substitution would. In vq
# (bash, sim/own-processes.sh) it goes through own_output, whose wait takes a signal, where the
# wait for a command substitution may lose a SIGINT.
board_said() {
  if command -v own_output >/dev/null 2>&1; then
    own_output board_reason board_both_outputs "$@"
  else
    board_reason=$("$@" 2>&1)
  fi
}

# board_both_outputs <command> [arguments...]: the command, its standard error on its standard
# output.
board_both_outputs() {
  "$@" 2>&1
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
  if board_said dd of="$1" oflag=append,nofollow,nonblock,noctty conv=notrunc status=none; then
    return 0
  fi
  board_write_failed "$1" "${board_reason##*: }"
  return 1
}

# board_replace <file>: standard input as the whole new content of <file> (mode 644). The content
# goes into a new file beside <file>, "<file>.vnqtmp.<boot>.<pid>.XXXXXX" (board_new_file), which
# is then renamed into place, so that a link there is replaced and never written through. The
# boot and the pid are those of the shell that writes, as the programs name theirs: a leftover of
# one ended before the rename is removed at the next start (board_remove_leftovers). Status 1 when
# it was not written.
board_replace() {
  board_file=$1
  board_refusal "$board_file" replace
  if [ -n "$board_reason" ]; then
    cat >/dev/null
    board_write_failed "$board_file" "$board_reason"
    return 1
  fi
  if ! board_new_file "$board_file"; then
    cat >/dev/null
    board_write_failed "$board_file" "$board_reason"
    return 1
  fi
  board_rename_new "$board_file"
}

# board_install <source> <file>: a copy of <source>, with its mode (a program stays a program),
# as the whole new content of <file>, replaced as board_replace replaces it. Status 1 when it was
# not written.
board_install() {
  board_refusal "$2" replace
  if [ -n "$board_reason" ]; then
    board_write_failed "$2" "$board_reason"
    return 1
  fi
  if ! board_new_name "$2"; then
    board_write_failed "$2" "$board_reason"
    return 1
  fi
  # A copy onto a name where nothing stands is made by one exclusive open (O_CREAT|O_EXCL, the
  # source's mode given to the open itself); with --remove-destination whatever stands there by
  # then goes first, and the open is exclusive all the same.
  if ! board_said cp --remove-destination -T -- "$1" "$board_new"; then
    rm -f -- "$board_new"
    board_write_failed "$2" "${board_reason#cp: }"
    return 1
  fi
  board_rename_new "$2"
}

# board_write <file> <text>: <text> as the whole new content of <file>, as board_replace writes
# it. A text that is empty or ends in a newline (what the writers write) reaches it without a
# pipeline, whose two shells would cost more than the write itself: a here-document gives the
# text back with its last newline.
board_write() {
  case $2 in
    '') board_replace "$1" </dev/null ;;
    *'
')
      board_replace "$1" <<board_text
${2%?}
board_text
      ;;
    *) printf '%s' "$2" | board_replace "$1" ;;
  esac
}

# board_boot: sets board_boot to this boot's mark in a leftover's name, as the programs name
# theirs (vnq_replacement_name()): the first 8 hex digits of the kernel's boot id, zeros where it
# gives none.
board_boot() {
  board_boot=
  read -r board_boot 2>/dev/null </proc/sys/kernel/random/boot_id
  board_boot=${board_boot%%-*}
  case $board_boot in
    [0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]) ;;
    *) board_boot=00000000 ;;
  esac
}

# board_new_name <file>: sets board_new to a name for the new file of <file>'s replacement,
# "<file>.vnqtmp.<boot>.<pid>.<6 digits>", where nothing stood when it was chosen. Nothing is
# made there: what makes the file must open it exclusively. The digits count this shell's names,
# so no two live writers pick one name; a leftover at a name is passed over. Chosen by the shell
# itself, without a process: a fresh board root writes dozens of files. Status 1, with
# board_reason set, when no name could be chosen.
board_new_name() {
  # /proc/self, opened by the shell itself, is this (sub)shell: $$ would name the script's.
  read -r board_pid _ </proc/self/stat
  board_boot
  board_tries=0
  while [ "$board_tries" -lt 100 ]; do
    board_names=$(((${board_names:-0} + 1) % 1000000))
    board_digits=$((1000000 + board_names))
    board_new=$1.vnqtmp.$board_boot.$board_pid.${board_digits#1}
    if [ ! -e "$board_new" ] && [ ! -L "$board_new" ]; then
      return 0
    fi
    board_tries=$((board_tries + 1))
  done
  board_reason="no free name for its new file"
  return 1
}

# board_new_file <file>: makes the new file of <file>'s replacement (board_new_name), mode 644,
# filled with standard input, in one open that makes it new (O_CREAT|O_EXCL) and follows no link:
# whatever is put at the name once it is chosen (a link, a FIFO) makes the open fail, and is
# neither written through nor waited on. Status 1, with board_reason saying why, when it was not
# made (nothing of it is left then).
board_new_file() {
  board_new_name "$1" || return 1
  if board_said board_new_file_filled "$board_new"; then
    return 0
  fi
  board_reason=${board_reason##*: }
  # A write that failed after the open leaves the file it made, which goes; whatever else was
  # put at the name (the open then failed) is no file of the board's either.
  rm -f -- "$board_new"
  return 1
}

# board_new_file_filled <file>: the open and the write of board_new_file.
board_new_file_filled() {
  umask 022
  dd of="$1" oflag=nofollow conv=excl bs=65536 status=none
}

# board_rename_new <file>: the new file, made whole, takes the place of <file>. Status 1, said,
# when it cannot.
board_rename_new() {
  if board_said mv -fT -- "$board_new" "$1"; then
    return 0
  fi
  rm -f -- "$board_new"
  board_write_failed "$1" "${board_reason##*: }"
  return 1
}

# board_copy_databases <from> <to> <name>...: the databases <name>... of the folder <from>
# written over those of the folder <to>, all of them or none, through SQLite: by the board
# root's store tool, <board root>/sim/tools/vnq_store (tools/store/main.cpp), which the layout
# installs. Every database at both ends is looked at with the terminal's store rule (a link, a
# FIFO or a folder at any of them, or at a file SQLite opens beside one, or a journal that names a
# super-journal, refuses the whole set, and none is followed or waited on); each one read is
# copied as one committed state and must be a whole database of its kind before any is written;
# each is written in place, as one SQLite write, which a running writer waits for and no journal
# left beside it undoes (a program that holds it open goes on with the same file); one not there,
# or that SQLite cannot write into, is written anew beside it, with its owner and mode, and takes
# its place once whole, the old file kept meanwhile. Status 1, said, when the set was not written;
# it was then left as it was, but for one that could not be put back, said too. A store whose
# folder could not be synced once written is said too, with status 0.
board_copy_databases() {
  board_store=${VNQ_ROOT:-}/sim/tools/vnq_store
  if [ ! -x "$board_store" ]; then
    printf '%s: %s/%s not written: no store tool at %s (the layout installs it)\n' "${says:-${0##*/}}" "$2" "$3" \
      "$board_store" >&2
    return 1
  fi
  "$board_store" copy --says "${says:-${0##*/}}" "$@"
}

# board_read [--at-most <bytes>] [--first-line | --from <offset> | --has <text>] <file>: what
# <file> holds (its first line, or from that byte on), on standard output, read as the programs
# read a file of the board: by the board's read tool, vnq_board_read (sim/boardread), which never
# waits on what stands at the path (a FIFO nobody writes), follows no link there, reads nothing
# but a regular file, and nothing larger than its bound: a file of a few lines (64 KiB) unless
# --at-most says more. What it prints holds no NUL byte. The tool is board_reader where the
# caller sets it (vq and the layout: the build's), or else the one the layout installs in the
# board root, <board root>/sim/tools/vnq_board_read. Status 0 read (with --has: the text is
# there); 1 with --has, the text is not there; 3 not read, said on standard error in one line
# that names the file and why ("a FIFO stands there", "it is larger than 65536 bytes", "it holds
# a NUL byte"), beginning with says or the script's name; 4 nothing stands at <file>, said by no
# line. Its lines go to descriptor says_to where the caller keeps its standard error there.
board_read() {
  board_tool=${board_reader:-${VNQ_ROOT:-}/sim/tools/vnq_board_read}
  if [ ! -x "$board_tool" ]; then
    eval "board_file=\${$#}"
    # Where nothing stands, there is nothing to read, tool or not.
    [ -e "$board_file" ] || [ -L "$board_file" ] || return 4
    printf '%s: %s not read: no read tool at %s (./vq run builds it and installs it in the board root)\n' \
      "${says:-${0##*/}}" "$board_file" "$board_tool" >&"${says_to:-2}"
    return 3
  fi
  "$board_tool" --says "${says:-${0##*/}}" "$@" 2>&"${says_to:-2}"
}

# board_link <target> <link>: makes <link> a symbolic link to <target>, only where nothing stands:
# never in a folder, nor in place of a file, put at <link>. Status 1, said, when it was not made.
board_link() {
  if board_said ln -sT -- "$1" "$2"; then
    return 0
  fi
  board_write_failed "$2" "${board_reason##*: }"
  return 1
}

# board_path <path>: whether <path> is a board path that stays in the board root once the root is
# put in front of it: it begins with "/" and has no "." or ".." part. Status 1, with board_reason
# saying why, when it is none.
board_path() {
  case $1 in
    /*) ;;
    *)
      board_reason="no board path: it does not begin with /"
      return 1 ;;
  esac
  case /$1/ in
    */./* | */../*)
      board_reason="no board path: a . or .. part would leave the folder it names"
      return 1 ;;
  esac
}

# board_folders <root> make|look|check <folder>...: the one front end of the root folders rule
# (common/platform/vnq_rootfolders.h) in the scripts, by the board root tool: whether each folder
# (a path under <root>, a "/" in front of it or not) and each folder on its way are real folders of
# the root's own, none of them a link, which would take what is written there out of the root, nor
# anything but a folder. Every folder is looked at before the first is made, so a refusal makes
# none.
#   make   those not there are made;
#   look   nothing is made, and one not there fails too ("no folder stands there");
#   check  nothing is made, and one not there is no fault: what make would refuse, refused first.
# The root is taken as the board root rule takes it for board_root_use ("write" unless set; vq
# and the layout set "lay" for a layout), with board_root_default as the default root (none
# unless set). The tool is board_root_tool where the caller sets it (vq and the layout: the
# build's), or else the one the layout installs, <board root>/sim/tools/vnq_boardroot. Status 1,
# with board_at set to the path at fault, board_reason to why ("a link stands there", "no folder
# stands there", the tool's reason a folder was not made, or the rule's line refusing the root),
# board_status to the tool's status (1 the root refused, 3 a folder not made, 4 a folder refused)
# and board_answer to what the tool said.
board_folders() {
  board_at=$1 board_step=$2 board_count=$(($# - 2)) board_status=0 board_answer=
  shift 2
  # The folders as the tool takes them: no "/" in front; the root itself ("/") is no folder under it.
  while [ "$board_count" -gt 0 ]; do
    board_name=$1
    shift
    while [ "${board_name#/}" != "$board_name" ]; do board_name=${board_name#/}; done
    [ -z "$board_name" ] || set -- "$@" "$board_name"
    board_count=$((board_count - 1))
  done
  [ $# -gt 0 ] || return 0
  board_tool=${board_root_tool:-${VNQ_ROOT:-}/sim/tools/vnq_boardroot}
  if [ ! -x "$board_tool" ]; then
    board_at=$board_at/$1 board_status=1 board_reason="no board root tool at $board_tool (the layout installs it)"
    return 1
  fi
  case $board_step in
    make) board_command=folders ;;
    *) board_command=look-folders ;;
  esac
  board_status=0
  board_said "$board_tool" "$board_command" "${board_root_use:-write}" "$board_at" "${board_root_default:-}" "$@" || board_status=$?
  board_answer=$board_reason board_reason=""
  if [ "$board_status" -eq 0 ]; then
    [ "$board_step" = look ] || return 0
    for board_name; do
      if [ ! -d "$board_at/$board_name" ]; then
        board_at=$board_at/$board_name board_status=4 board_reason="no folder stands there"
        return 1
      fi
    done
    return 0
  fi
  # A folder refused: "<path>", a tab, and what stands there; a folder not made, said in the
  # tool's line; a root refused, in the rule's line.
  case $board_answer in
    *?"a link") board_at=${board_answer%?a link} board_reason="a link stands there" ;;
    *?"no folder") board_at=${board_answer%?no folder} board_reason="no folder stands there" ;;
    "vnq_boardroot: folder "*" not made: "*)
      board_reason=${board_answer##* not made: }
      board_at=${board_answer#vnq_boardroot: folder }
      board_at=${board_at%" not made: $board_reason"} ;;
    *) board_reason=${board_answer%%"
"*} ;;
  esac
  return 1
}

# board_resolved_root <root>: sets board_root to the folder <root> names as the board root rule
# takes it for writing in, by the board root tool the layout installs: absolute, every link on its
# way followed, so that a link made to a file under it leads there from any folder. Status 1, with
# board_reason set to why, where the rule refuses the root.
board_resolved_root() {
  board_tool=${VNQ_ROOT:-}/sim/tools/vnq_boardroot
  if [ ! -x "$board_tool" ]; then
    board_reason="no board root tool at $board_tool (the layout installs it)"
    return 1
  fi
  # Two lines: the refusal, empty where the root is taken, then the folder.
  board_said "$board_tool" write "$1" "" || true
  board_answer=$board_reason
  board_reason=${board_answer%%"
"*}
  board_root=${board_answer#*"
"}
  if [ -z "$board_reason" ] && [ "$board_root" != "$board_answer" ] && [ -n "$board_root" ]; then
    return 0
  fi
  board_reason=${board_reason:-the board root tool named no folder}
  return 1
}

# board_parent <path>: sets board_parent to the folder that holds <path>'s last part, as dirname
# gives it ("/mnt" for "/mnt/usb/", "/" for "/usb"), without a process.
board_parent() {
  board_parent=${1:-.}
  while [ "${board_parent%/}" != "$board_parent" ]; do board_parent=${board_parent%/}; done
  case $board_parent in
    '') board_parent=/; return 0 ;;
    */*) board_parent=${board_parent%/*} ;;
    *) board_parent=.; return 0 ;;
  esac
  while [ "${board_parent%/}" != "$board_parent" ]; do board_parent=${board_parent%/}; done
  [ -n "$board_parent" ] || board_parent=/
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

# board_remove_leftovers <folder>: removes under <folder> what replacements left behind at the
# names of their new files when their process was ended before the rename, whoever made them
# (the stand-ins or the programs, which name theirs alike): those of an earlier boot, and those
# whose process no longer runs; a name without a boot, of the form before it was named, by its
# pid alone. Whatever kind of file stands at such a name goes (a link itself, never what it leads
# to; a FIFO), but a folder. An old store a copy kept (".vnqkept.") is the programs' to put back
# or remove (storefolder.h).
board_remove_leftovers() {
  board_boot
  find "$1" -xdev ! -type d -name '*.vnqtmp.*.??????' 2>/dev/null | while IFS= read -r board_file; do
    board_pid=${board_file##*.vnqtmp.}
    board_pid=${board_pid%.*}
    case $board_pid in
      [0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f].*)
        if [ "${board_pid%%.*}" != "$board_boot" ]; then
          rm -f "$board_file"
          continue
        fi
        board_pid=${board_pid#*.}
        ;;
    esac
    case $board_pid in '' | *[!0-9]*) continue ;; esac
    [ -d "/proc/$board_pid" ] || rm -f "$board_file"
  done
}
